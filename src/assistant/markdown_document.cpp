#include "assistant/markdown_document.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QTextDocument::MarkdownFeatures kFeatures(QTextDocument::MarkdownDialectGitHub |
                                                QTextDocument::MarkdownNoHTML);

// Space between a table cell's rule and its text.
constexpr qreal kTableCellPadding = 4;

// Items before the first one of a list a piece starts with, at most.
constexpr int kMaxHiddenItems = 5000;

// The number an ordered list item at the start of `source` carries ("51." 51), or 0.
int leadingItemNumber(QStringView source) {
    const qsizetype nl = source.indexOf(u'\n');
    const QStringView t = (nl < 0 ? source : source.first(nl)).trimmed();
    qsizetype digits = 0;
    while (digits < t.size() && digits < 9 && t[digits].isDigit())
        ++digits;
    if (digits == 0 || digits >= t.size() || (t[digits] != u'.' && t[digits] != u')'))
        return 0;
    return t.first(digits).toInt();
}

// The emoji of an image the document draws for a short code, or an empty string.
QString emojiOf(const QTextFormat &format) {
    if (!format.isImageFormat())
        return {};
    const QString name = format.toImageFormat().name();
    if (!name.startsWith(kEmojiScheme) || name.size() <= kEmojiScheme.size() ||
        name[kEmojiScheme.size()] != u':')
        return {};
    // "emoji:name", and once settled "emoji:name/font".
    const QStringView rest = QStringView(name).sliced(kEmojiScheme.size() + 1);
    const qsizetype slash = rest.indexOf(u'/');
    return EmojiShortcodes::emoji(slash < 0 ? rest : rest.first(slash));
}

// `emoji` drawn once in `font`, as wide as its glyph and as high as the font's line, at the
// screens' pixel density.
QImage emojiImage(const QString &emoji, const QFont &font) {
    static QHash<QString, QImage> images;
    const QString key = emoji + u'/' + font.key();
    if (const auto it = images.constFind(key); it != images.cend())
        return *it;
    const QFontMetricsF metrics(font);
    const QSizeF size(std::ceil(metrics.horizontalAdvance(emoji)), std::ceil(metrics.height()));
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QImage image((size * ratio).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, emoji);
    painter.end();
    images.insert(key, image);
    return image;
}

// Gives every emoji image of `document` its picture and its size (so that a layout never asks
// for it by name) and returns.
void settleEmoji(QTextDocument *document) {
    struct Found {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Found> found;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!emojiOf(fragment.charFormat()).isEmpty())
                found.append({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    QSet<QString> added;
    QTextCursor cursor(document);
    for (Found &emoji : found) {
        const QFont font = emoji.format.font().resolve(document->defaultFont());
        const QImage image = emojiImage(emojiOf(emoji.format), font);
        const QString name = emoji.format.name() + u'/' + font.key();
        if (!added.contains(name)) {
            document->addResource(QTextDocument::ImageResource, QUrl(name), image);
            added.insert(name);
        }
        emoji.format.setName(name);
        emoji.format.setWidth(image.width() / image.devicePixelRatio());
        emoji.format.setHeight(image.height() / image.devicePixelRatio());
        cursor.setPosition(emoji.position);
        cursor.setPosition(emoji.position + emoji.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(emoji.format);
    }
}

} // namespace

QVariant InertTextDocument::loadResource(int, const QUrl &) {
    return {};
}

void fillMarkdownPiece(QTextDocument *document, const MarkdownPiece &piece, const QString &source,
                       const QList<qreal> &columnWidths) {
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    if (piece.kind == MarkdownPiece::Kind::Plain) {
        document->setPlainText(source);
        cursor.endEditBlock();
        return;
    }
    document->setMarkdown(source, kFeatures);
    if (source.contains(kEmojiScheme))
        settleEmoji(document);
    const QTextBlock first = document->begin();
    // Qt numbers every list from 1: hidden items before the first one make it go on.
    if (const int number = leadingItemNumber(source);
        number > 1 && number <= kMaxHiddenItems && first.textList()) {
        QTextCursor items(first);
        for (int i = 1; i < number; ++i)
            items.insertBlock();
        QTextBlock block = document->begin();
        for (int i = 1; i < number; ++i, block = block.next())
            block.setVisible(false);
    }
    if (piece.blockKind == MarkdownBlock::Kind::Table) {
        // The document's frames are only brought up to date when the edit block ends; the table
        // is found through the object its cells belong to.
        QTextTable *table = nullptr;
        for (QTextBlock block = first; block.isValid() && !table; block = block.next()) {
            if (const int object = block.charFormat().objectIndex(); object >= 0)
                table = qobject_cast<QTextTable *>(document->object(object));
        }
        if (table) {
            if (piece.repeatsTableHeader && table->rows() > 1)
                table->removeRows(0, 1);
            // No borders of its own: a text item draws four rectangles for every cell's border,
            // which costs more than the text; the view draws the rules (markdownTableRules()).
            QTextTableFormat format = table->format();
            format.setBorder(0);
            format.setCellSpacing(0);
            format.setCellPadding(kTableCellPadding);
            if (columnWidths.size() == table->columns()) {
                QList<QTextLength> constraints;
                for (const qreal width : columnWidths)
                    constraints << QTextLength(QTextLength::FixedLength, width + 2 * kTableCellPadding);
                format.setColumnWidthConstraints(constraints);
            }
            table->setFormat(format);
        }
    }
    cursor.endEditBlock();
}

namespace {

// Two formats alike but for the object (a list) they tie their block to.
bool sameFormat(QTextFormat a, QTextFormat b) {
    a.clearProperty(QTextFormat::ObjectIndex);
    b.clearProperty(QTextFormat::ObjectIndex);
    return a == b;
}

// The lists of a fresh document paired with the lists of the document it patches.
class ListPairs {
public:
    // Whether a fresh block's list (or none) goes with an old block's list (or none); pairs the
    // two when neither is paired yet.
    bool match(const QTextList *fresh, QTextList *old) {
        if (!fresh || !old)
            return !fresh && !old;
        if (const auto it = m_pairs.constFind(fresh); it != m_pairs.cend())
            return *it == old;
        if (m_taken.contains(old) || !sameFormat(fresh->format(), old->format()))
            return false;
        add(fresh, old);
        return true;
    }
    void add(const QTextList *fresh, QTextList *old) {
        m_pairs.insert(fresh, old);
        m_taken.insert(old);
    }
    [[nodiscard]] QTextList *find(const QTextList *fresh) const { return m_pairs.value(fresh); }

private:
    QHash<const QTextList *, QTextList *> m_pairs;
    QSet<const QTextList *> m_taken;
};

// Whether two blocks have the same formats and belong to paired lists (their texts aside).
bool alikeBlocks(const QTextBlock &old, const QTextBlock &fresh, ListPairs &lists) {
    return old.isVisible() == fresh.isVisible() && sameFormat(old.blockFormat(), fresh.blockFormat()) &&
           old.charFormat() == fresh.charFormat() && lists.match(fresh.textList(), old.textList());
}

// How many leading characters of `old` show in `fresh` too: the same characters in the same
// formats, however the two are cut into fragments.
int sharedLength(const QTextBlock &old, const QTextBlock &fresh) {
    int shared = 0;
    QTextBlock::iterator o = old.begin();
    QTextBlock::iterator f = fresh.begin();
    int oAt = 0;
    int fAt = 0;
    while (!o.atEnd() && !f.atEnd()) {
        const QTextFragment a = o.fragment();
        const QTextFragment b = f.fragment();
        if (a.charFormat() != b.charFormat())
            break;
        const QString aText = a.text();
        const QString bText = b.text();
        const int n = std::min(aText.size() - oAt, bText.size() - fAt);
        int i = 0;
        while (i < n && aText[oAt + i] == bText[fAt + i])
            ++i;
        shared += i;
        if (i < n)
            break;
        oAt += n;
        fAt += n;
        if (oAt == aText.size()) {
            ++o;
            oAt = 0;
        }
        if (fAt == bText.size()) {
            ++f;
            fAt = 0;
        }
    }
    return shared;
}

// The format a block of the patched document takes to stand for `fresh`: its list is the paired
// one; a list not paired yet is made once the block is in (joinNewList()).
QTextBlockFormat patchedFormat(const QTextBlock &fresh, const ListPairs &lists) {
    QTextBlockFormat format = fresh.blockFormat();
    format.clearProperty(QTextFormat::ObjectIndex);
    if (const QTextList *list = fresh.textList(); list && lists.find(list))
        format.setObjectIndex(lists.find(list)->objectIndex());
    return format;
}

void joinNewList(QTextCursor &cursor, const QTextBlock &fresh, ListPairs &lists) {
    if (const QTextList *list = fresh.textList(); list && !lists.find(list))
        lists.add(list, cursor.createList(list->format()));
}

// Inserts the text of `fresh` from `from` on at `cursor`, in its formats (emoji images with
// their pictures).
void insertFragments(QTextCursor &cursor, const QTextBlock &fresh, int from) {
    QTextDocument *document = cursor.document();
    const QTextDocument *source = fresh.document();
    for (auto it = fresh.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = fragment.position() - fresh.position();
        if (start + fragment.length() <= from)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            const QUrl name(format.toImageFormat().name());
            document->addResource(QTextDocument::ImageResource, name,
                                  source->resource(QTextDocument::ImageResource, name));
        }
        cursor.insertText(fragment.text().sliced(std::max(0, from - start)), format);
    }
}

} // namespace

int patchMarkdownDocument(QTextDocument *document, const QTextDocument &fresh) {
    if (!document->rootFrame()->childFrames().isEmpty() || !fresh.rootFrame()->childFrames().isEmpty())
        return -1;
    ListPairs lists;
    QTextBlock old = document->begin();
    QTextBlock block = fresh.begin();
    bool alike = false;
    int shared = 0;
    for (;;) {
        alike = alikeBlocks(old, block, lists);
        shared = alike ? sharedLength(old, block) : 0;
        const bool same = alike && shared == old.length() - 1 && shared == block.length() - 1;
        if (!same)
            break;
        if (!old.next().isValid() && !block.next().isValid())
            return document->blockCount(); // nothing changed
        if (!old.next().isValid() || !block.next().isValid())
            break; // one of them goes on
        old = old.next();
        block = block.next();
    }
    for (QTextBlock b = block; b.isValid(); b = b.next()) {
        if (!b.isVisible())
            return -1;
    }
    const int changed = old.blockNumber();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setPosition(old.position() + shared);
    cursor.setPosition(document->characterCount() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The block keeps its formats when they are alike (a block that only grew).
    if (!alike) {
        cursor.setBlockFormat(patchedFormat(block, lists));
        cursor.setBlockCharFormat(block.charFormat());
        joinNewList(cursor, block, lists);
    }
    insertFragments(cursor, block, shared);
    for (block = block.next(); block.isValid(); block = block.next()) {
        cursor.insertBlock(patchedFormat(block, lists), block.charFormat());
        joinNewList(cursor, block, lists);
        insertFragments(cursor, block, 0);
    }
    cursor.endEditBlock();
    return changed;
}

namespace {

// Whether a line inside a fenced code block shows literally, whatever follows it: nothing in it
// that may close the block (now or once the line grows) or that the importer reads otherwise
// (control characters, the document's own separators, a broken surrogate pair).
bool literalCodeLine(QStringView line) {
    qsizetype i = markdownIndent(line).length;
    if (i < line.size() && (line[i] == u'`' || line[i] == u'~'))
        return false;
    for (; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == line.size() || !line[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if ((c < 0x20 && c != u'\t') || QChar::isLowSurrogate(c) || c == QChar::LineSeparator ||
                   c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter ||
                   c == 0xfdd0 || c == 0xfdd1) {
            return false;
        }
    }
    return true;
}

// What a code line shows: its indentation past the fence's as spaces, the rest as it is.
QString codeLineText(QStringView line, qsizetype fenceIndent) {
    const auto [column, start] = markdownIndent(line);
    QString text(std::max<qsizetype>(0, column - fenceIndent), u' ');
    text += line.sliced(start);
    return text;
}

// growMarkdownPiece() for a fenced code block: every line is a block in the code formats.
bool growCode(QTextDocument *document, QStringView before, QStringView source) {
    // The document shows at least one code line (before that it has no code formats to go on).
    const qsizetype fenceEnd = before.indexOf(u'\n');
    if (fenceEnd < 0 || before.size() <= fenceEnd + 1)
        return false;
    const auto [fenceIndent, fenceStart] = markdownIndent(before.first(fenceEnd));
    if (fenceIndent > 3 || fenceStart == fenceEnd ||
        (before[fenceStart] != u'`' && before[fenceStart] != u'~'))
        return false;
    // The line the last block shows, and the lines after it.
    const qsizetype from = before.lastIndexOf(u'\n', before.size() - 2) + 1;
    QStringView grown = source.sliced(from);
    if (grown.endsWith(u'\n'))
        grown.chop(1); // a line after the last line break only counts once it has text
    const QList<QStringView> lines = grown.split(u'\n');
    for (const QStringView line : lines) {
        if (!literalCodeLine(line))
            return false;
    }
    const QTextBlock last = document->lastBlock();
    if (!last.blockFormat().hasProperty(QTextFormat::BlockCodeFence))
        return false;
    // The code's character format: its text's, or, for an empty line, the block's (but for the
    // first line, whose block keeps the format it had before the code began).
    QTextCharFormat format;
    if (const auto it = last.begin(); !it.atEnd())
        format = it.fragment().charFormat();
    else if (last != document->begin())
        format = last.charFormat();
    else
        return false;
    const QTextBlockFormat blockFormat = last.blockFormat();

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    const QString shown = last.text();
    const QString text = codeLineText(lines.first(), fenceIndent);
    qsizetype shared = 0;
    while (shared < shown.size() && shared < text.size() && shown[shared] == text[shared])
        ++shared;
    cursor.setPosition(last.position() + int(shared));
    if (shared < shown.size()) {
        cursor.setPosition(last.position() + int(shown.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (shared < text.size())
        cursor.insertText(text.sliced(shared), format);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        cursor.insertBlock(blockFormat, format);
        cursor.insertText(codeLineText(lines[i], fenceIndent), format);
    }
    cursor.endEditBlock();
    return true;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber();
}

// Characters that mean nothing to the importer after a word (the text that follows them aside):
// no emphasis, code span, link, link title, entity, escape, short code, tag or autolink starts or
// ends in them, but for a web address ("www.") and a list marker ("2.") that the caller rules out.
bool isInertChar(QChar c) {
    if (isWordChar(c))
        return true;
    switch (c.unicode()) {
    case u' ':
    case u'.':
    case u',':
    case u';':
    case u'?':
    case u'!':
    case u'(':
    case u'%':
    case u'$':
    case u'/':
    case u'-':
        return true;
    default:
        return false;
    }
}

// growMarkdownPiece() for text that goes on at the end of a paragraph (or heading, list item or
// quoted paragraph). When the text before ends in a word of letters and digits after a space or
// a line break (spaces after it aside, which the importer drops at the end of a paragraph), no
// emphasis, link, code span or autolink is open there: the new text goes on in the format of that
// word when it holds nothing the importer reads (isInertChar(), no line break, no "www.").
bool growProse(QTextDocument *document, QStringView before, QStringView source) {
    const QStringView added = source.sliced(before.size());
    for (const QChar c : added) {
        if (!isInertChar(c))
            return false;
    }
    const auto onlyWords = [](QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || isWordChar(c); });
    };
    qsizetype end = before.size();
    while (end > 0 && before[end - 1] == u' ')
        --end;
    qsizetype wordStart = end;
    while (wordStart > 0 && isWordChar(before[wordStart - 1]))
        --wordStart;
    if (wordStart == end || (wordStart > 0 && before[wordStart - 1] != u' ' && before[wordStart - 1] != u'\n'))
        return false;
    if (source.sliced(wordStart).contains(u"www.", Qt::CaseInsensitive))
        return false;
    // The line goes on as it began: deeper indentation could read as code, and punctuation after
    // the first word of a line could make a list marker of it ("2." after "- " or "> ").
    const qsizetype lineStart = before.lastIndexOf(u'\n', end - 1) + 1;
    if (markdownIndent(before.sliced(lineStart)).columns > 3)
        return false;
    const QStringView lead = before.sliced(lineStart, wordStart - lineStart);
    if (std::none_of(lead.begin(), lead.end(), [](QChar c) { return c.isLetter(); }) && !onlyWords(added))
        return false;
    const QTextBlock last = document->lastBlock();
    const QString shown = last.text();
    if (!document->rootFrame()->childFrames().isEmpty() ||
        last.blockFormat().hasProperty(QTextFormat::BlockCodeFence) ||
        !QStringView(shown).endsWith(before.sliced(wordStart, end - wordStart)))
        return false;
    auto it = last.begin();
    QTextFragment fragment;
    for (; !it.atEnd(); ++it)
        fragment = it.fragment();
    if (!fragment.isValid() || fragment.charFormat().isImageFormat() ||
        fragment.charFormat().fontFixedPitch())
        return false;
    QStringView text = added;
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    if (text.isEmpty())
        return true; // spaces at the end show nothing yet
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setPosition(last.position() + int(shown.size()));
    cursor.insertText(before.sliced(end).toString() + text.toString(), fragment.charFormat());
    cursor.endEditBlock();
    return true;
}

} // namespace

bool growMarkdownPiece(QTextDocument *document, const MarkdownPiece &piece, QStringView before,
                       QStringView source) {
    if (piece.kind != MarkdownPiece::Kind::Markdown || !source.startsWith(before))
        return false;
    switch (piece.blockKind) {
    case MarkdownBlock::Kind::FencedCode:
        return growCode(document, before, source);
    case MarkdownBlock::Kind::Prose:
    case MarkdownBlock::Kind::List:
    case MarkdownBlock::Kind::Quote:
        return growProse(document, before, source);
    case MarkdownBlock::Kind::Table:
    case MarkdownBlock::Kind::IndentedCode:
        break;
    }
    return false;
}

namespace {

// The width a table cell's Markdown takes: emphasis marks, code ticks and link targets left out,
// strong text measured bold.
qreal cellWidth(QStringView cell, const QFontMetricsF &regular, const QFontMetricsF &bold, bool header) {
    qreal width = 0;
    bool strong = header;
    QString run;
    const auto flush = [&] {
        width += (strong ? bold : regular).horizontalAdvance(run);
        run.clear();
    };
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        if (c == u'\\' && i + 1 < cell.size()) {
            run += cell[++i];
        } else if ((c == u'*' || c == u'_') && i + 1 < cell.size() && cell[i + 1] == c) {
            flush();
            strong = header || !strong;
            ++i;
        } else if (c == u']' && i + 1 < cell.size() && cell[i + 1] == u'(') {
            const qsizetype close = cell.indexOf(u')', i);
            i = close < 0 ? cell.size() : close;
        } else if (c != u'*' && c != u'_' && c != u'`' && c != u'~' && c != u'[') {
            run += c;
        }
    }
    flush();
    return width;
}

} // namespace

QList<qreal> markdownTableColumnWidths(QStringView sample, const QFont &font, qreal maxWidth) {
    QFont strong = font;
    strong.setBold(true);
    const QFontMetricsF regular(font);
    const QFontMetricsF bold(strong);
    QList<qreal> widths;
    qsizetype lineNumber = 0;
    for (QStringView line : sample.split(u'\n')) {
        if (lineNumber++ == 1) // the delimiter row
            continue;
        line = line.trimmed();
        if (line.startsWith(u'|'))
            line = line.sliced(1);
        if (line.endsWith(u'|') && !line.endsWith(u"\\|"))
            line = line.chopped(1);
        qsizetype column = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size() && (lineNumber == 1 || column < widths.size()); ++i) {
            if (i < line.size() && (line[i] != u'|' || (i > 0 && line[i - 1] == u'\\')))
                continue;
            const qreal width =
                cellWidth(line.sliced(start, i - start).trimmed(), regular, bold, lineNumber == 1);
            if (lineNumber == 1)
                widths << width;
            else
                widths[column] = std::max(widths[column], width);
            ++column;
            start = i + 1;
        }
    }
    // A little room, so a cell measured a hair short does not wrap.
    for (qreal &width : widths)
        width = std::ceil(width + regular.averageCharWidth());
    // The cells' padding on either side.
    const qreal frame = 2 * kTableCellPadding * widths.size();
    qreal total = 0;
    for (const qreal width : std::as_const(widths))
        total += width;
    if (total > maxWidth - frame && total > 0) {
        const qreal scale = std::max<qreal>(0, maxWidth - frame) / total;
        for (qreal &width : widths)
            width = std::max<qreal>(24, std::floor(width * scale));
    }
    return widths;
}

QString markdownPlainText(const QTextDocument *document, int from, int to) {
    QString text;
    bool firstLine = true;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        if (!block.isVisible())
            continue;
        const int start = std::max(0, from - block.position());
        const int end = std::min(block.length() - 1, to - block.position());
        if (!firstLine)
            text += u'\n';
        firstLine = false;
        if (end <= start)
            continue;
        const QString blockText = block.text();
        if (!blockText.contains(QChar::ObjectReplacementCharacter)) {
            text += QStringView(blockText).sliced(start, end - start);
            continue;
        }
        // Emoji drawn as images read as the emoji.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position() - block.position());
            const int to = std::min(end, fragment.position() + fragment.length() - block.position());
            if (to <= from)
                continue;
            const QString emoji = emojiOf(fragment.charFormat());
            if (emoji.isEmpty()) {
                text += QStringView(blockText).sliced(from, to - from);
            } else {
                for (int i = from; i < to; ++i)
                    text += emoji;
            }
        }
    }
    for (QChar &c : text) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    // Tables stand between empty lines.
    while (text.startsWith(u'\n'))
        text.remove(0, 1);
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

qreal markdownContentWidth(const QTextDocument *document, qreal maxWidth) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || !block.isVisible())
            continue;
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int end = block.position() + line.textStart() + line.textLength();
            if (line.textLength() == 0 || document->characterAt(end - 1) != QChar::LineSeparator)
                return maxWidth; // a line wrapped
        }
    }
    return std::min(std::ceil(document->idealWidth()), maxWidth);
}

QList<QRectF> markdownTableRules(const QTextDocument *document) {
    QList<QRectF> rules;
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (QTextFrame *frame : document->rootFrame()->childFrames()) {
        const auto *table = qobject_cast<QTextTable *>(frame);
        if (!table || table->rows() == 0 || table->columns() == 0)
            continue;
        const qreal padding = table->format().cellPadding();
        const auto contentOf = [&](const QTextTableCell &cell) {
            QRectF rect = layout->blockBoundingRect(cell.firstCursorPosition().block());
            for (QTextBlock block = cell.firstCursorPosition().block().next();
                 block.isValid() && block.position() <= cell.lastCursorPosition().position(); block = block.next())
                rect |= layout->blockBoundingRect(block);
            return rect;
        };
        QList<qreal> xs; // the left edge of every column, then the right edge of the last
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(0, column);
            if (cell.column() == column)
                xs << contentOf(cell).left() - padding;
        }
        QList<qreal> ys; // the top edge of every row, then the bottom edge of the last
        qreal bottom = 0;
        for (int row = 0; row < table->rows(); ++row) {
            qreal top = std::numeric_limits<qreal>::max();
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue;
                const QRectF content = contentOf(cell);
                top = std::min(top, content.top() - padding);
                bottom = std::max(bottom, content.bottom() + padding);
            }
            if (top < std::numeric_limits<qreal>::max())
                ys << top;
        }
        if (xs.isEmpty() || ys.isEmpty())
            continue;
        // The table's rectangle, as the layout gives it, starts at its first cell's text.
        xs << std::max(xs.last(), layout->frameBoundingRect(frame).right() - padding);
        ys << bottom;
        const qreal width = xs.last() - xs.first();
        const qreal height = ys.last() - ys.first();
        for (const qreal y : std::as_const(ys))
            rules << QRectF(xs.first(), std::min(y, ys.last() - 1), width, 1);
        for (const qreal x : std::as_const(xs))
            rules << QRectF(std::min(x, xs.last() - 1), ys.first(), 1, height);
    }
    return rules;
}
