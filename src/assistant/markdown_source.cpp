#include "assistant/markdown_source.h"

#include "core/logging.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString kTablePath = QStringLiteral(":/Quorvane/emoji/shortcodes.tsv");

bool isNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '+' || u == '-';
}

qsizetype leadingSpaces(QStringView line) {
    qsizetype n = 0;
    for (const QChar c : line) {
        if (c == u' ')
            ++n;
        else if (c == u'\t')
            n += 4 - n % 4;
        else
            break;
    }
    return n;
}

bool isBlank(QStringView line) {
    return line.trimmed().isEmpty();
}

// The fence a line opens or closes ("```" or "~~~" and longer), or empty.
QStringView fenceOf(QStringView line) {
    if (leadingSpaces(line) > 3)
        return {};
    const QStringView t = line.trimmed();
    if (t.size() < 3 || (t[0] != u'`' && t[0] != u'~'))
        return {};
    qsizetype n = 0;
    while (n < t.size() && t[n] == t[0])
        ++n;
    return n >= 3 ? t.first(n) : QStringView();
}

bool closesFence(QStringView line, QStringView open) {
    const QStringView fence = fenceOf(line);
    return !fence.isEmpty() && fence[0] == open[0] && fence.size() >= open.size() &&
           line.trimmed().size() == fence.size();
}

bool isListItem(QStringView line) {
    const QStringView t = line.trimmed();
    if (leadingSpaces(line) > 3 || t.isEmpty())
        return false;
    if ((t[0] == u'-' || t[0] == u'*' || t[0] == u'+') && (t.size() == 1 || t[1] == u' '))
        return true;
    qsizetype digits = 0;
    while (digits < t.size() && digits < 9 && t[digits].isDigit())
        ++digits;
    return digits > 0 && digits < t.size() && (t[digits] == u'.' || t[digits] == u')') &&
           (digits + 1 == t.size() || t[digits + 1] == u' ');
}

// Lines of `text` with the offset each starts at; the line breaks are not part of the views.
QList<std::pair<qsizetype, QStringView>> linesOf(QStringView text, qsizetype from) {
    QList<std::pair<qsizetype, QStringView>> lines;
    qsizetype start = from;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        lines.append({start, text.sliced(start, end - start)});
        start = end + 1;
    }
    return lines;
}

// Replaces the short codes of one stretch of inline text (no code span in it).
void replaceInline(QStringView text, QString &out) {
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u':') {
            qsizetype j = i + 1;
            while (j < text.size() && isNameChar(text[j]))
                ++j;
            if (j > i + 1 && j < text.size() && text[j] == u':') {
                const QString emoji = EmojiShortcodes::emoji(text.sliced(i + 1, j - i - 1).toString());
                if (!emoji.isEmpty()) {
                    out += emoji;
                    i = j + 1;
                    continue;
                }
                // Not a known name: the closing colon may open the next short code.
                out += text.sliced(i, j - i);
                i = j;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
}

// Replaces the short codes of a run of paragraph text, leaving code spans as they are: a run of
// n backticks opens a span that the next run of exactly n backticks closes.
void replaceOutsideCodeSpans(QStringView text, QString &out) {
    qsizetype plainStart = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'`') {
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < text.size() && text[i + run] == u'`')
            ++run;
        // Find the closing run of the same length.
        qsizetype k = i + run;
        qsizetype close = -1;
        while (k < text.size()) {
            if (text[k] != u'`') {
                ++k;
                continue;
            }
            qsizetype r = 0;
            while (k + r < text.size() && text[k + r] == u'`')
                ++r;
            if (r == run) {
                close = k;
                break;
            }
            k += r;
        }
        if (close < 0) {
            i += run; // an unmatched run is literal backticks
            continue;
        }
        replaceInline(text.sliced(plainStart, i - plainStart), out);
        out += text.sliced(i, close + run - i);
        i = close + run;
        plainStart = i;
    }
    replaceInline(text.sliced(plainStart), out);
}

} // namespace

const QHash<QString, QString> &EmojiShortcodes::table() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        QFile file(kTablePath);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcUi) << "emoji short-code table missing:" << kTablePath;
            return t;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (const QStringView line : QStringView(text).split(u'\n')) {
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype tab = line.indexOf(u'\t');
            if (tab > 0)
                t.insert(line.first(tab).toString(), line.sliced(tab + 1).trimmed().toString());
        }
        return t;
    }();
    return table;
}

QString EmojiShortcodes::emoji(const QString &name) {
    return table().value(name);
}

qsizetype EmojiShortcodes::size() {
    return table().size();
}

QString replaceEmojiShortcodes(const QString &markdown) {
    if (!markdown.contains(u':'))
        return markdown;
    QString out;
    out.reserve(markdown.size());
    const QStringView text(markdown);
    QStringView fence;         // the open fence, while inside a fenced block
    bool afterBlank = true;    // the previous line was blank, or this is the first line
    bool inList = false;       // the lines belong to a list item
    bool indentedCode = false; // inside an indented code block
    qsizetype proseStart = -1; // start of the pending run of inline text
    const auto flushProse = [&](qsizetype end) {
        if (proseStart >= 0)
            replaceOutsideCodeSpans(text.sliced(proseStart, end - proseStart), out);
        proseStart = -1;
    };
    const auto lines = linesOf(text, 0);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const auto [start, line] = lines[n];
        const qsizetype end = n + 1 < lines.size() ? lines[n + 1].first : text.size();
        bool literal = true;
        if (!fence.isEmpty()) {
            if (closesFence(line, fence))
                fence = {};
        } else if (const QStringView open = fenceOf(line); !open.isEmpty()) {
            fence = open;
        } else if (isBlank(line)) {
            literal = false;
        } else if ((afterBlank || indentedCode) && !inList && leadingSpaces(line) >= 4) {
            indentedCode = true;
        } else {
            literal = false;
            indentedCode = false;
            if (isListItem(line))
                inList = true;
            else if (afterBlank && leadingSpaces(line) < 2)
                inList = false;
        }
        if (literal) {
            flushProse(start);
            out += text.sliced(start, end - start);
        } else if (proseStart < 0) {
            proseStart = start;
        }
        if (isBlank(line) && fence.isEmpty())
            flushProse(end); // a code span never crosses a blank line
        afterBlank = isBlank(line);
    }
    flushProse(text.size());
    return out;
}

QList<MarkdownBlock> splitMarkdownBlocks(const QString &markdown, qsizetype from) {
    QList<MarkdownBlock> blocks;
    const QStringView text(markdown);
    QStringView fence;
    qsizetype blockStart = -1; // start of the block being gathered
    qsizetype blockEnd = -1;   // end of its last non-blank line
    bool blockIsList = false;
    bool sawBlank = false;
    const auto close = [&] {
        if (blockStart >= 0)
            blocks.append({blockStart, text.sliced(blockStart, blockEnd - blockStart).toString()});
        blockStart = -1;
    };
    for (const auto &[start, line] : linesOf(text, from)) {
        if (!fence.isEmpty()) {
            if (closesFence(line, fence))
                fence = {};
            blockEnd = start + line.size();
            continue;
        }
        if (isBlank(line)) {
            sawBlank = blockStart >= 0;
            continue;
        }
        const bool continuesList = blockIsList && (isListItem(line) || leadingSpaces(line) >= 2);
        if (blockStart < 0 || (sawBlank && !continuesList)) {
            close();
            blockStart = start;
            blockIsList = isListItem(line);
        }
        sawBlank = false;
        if (const QStringView open = fenceOf(line); !open.isEmpty())
            fence = open;
        blockEnd = start + line.size();
    }
    close();
    return blocks;
}
