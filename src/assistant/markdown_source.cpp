/*
 * Cuts a growing Markdown text into pieces and rewrites each piece for the importer.
 * MarkdownPieces::update() takes the whole text each time; the scanner groups the lines into
 * blocks, and appendMarkdownPieces() hands each block that may have changed to the cutter for its
 * kind. MarkdownPieces::source() then puts a piece behind its prefix and runs prepareMarkdown() on
 * the two, which replaces images, emoji short codes and line break tags outside code. Blocks and
 * pieces are offsets into the text of the latest update(), so they mean nothing with another text.
 * To stay cheap while text streams in, settled work is kept, and just the unfinished last line and
 * the last open piece are done again.
 */
#include "assistant/markdown_source.h"

#include "core/logging.h"

#include <QFile>

namespace {

const QString kTablePath = QStringLiteral(":/Quorvane/emoji/shortcodes.tsv");

using Kind = MarkdownBlock::Kind;

// Lower case ASCII only, so ":Smile:" is not looked up at all. Digits count, so the "30" in
// "10:30:45" is a candidate, and it is the table that decides.
bool isNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '+' || u == '-';
}

// An empty line is blank because the loop finds nothing to object to; "\r" counts as blank so that
// texts with CRLF line ends split into the same blocks.
bool isBlank(QStringView line) {
    for (const QChar c : line)
        if (c != u' ' && c != u'\t' && c != u'\r')
            return false;
    return true;
}

// The fence a line opens or closes ("```" or "~~~" and longer), or empty.
QStringView fenceOf(QStringView line) {
    // Four columns of indent make a line code, not a fence, and one tab is enough for that. A
    // caller that wants deeper fences, as cutList() does inside items, passes the line trimmed.
    if (markdownIndent(line).columns > 3)
        return {};
    const QStringView t = line.trimmed();
    if (t.size() < 3 || (t[0] != u'`' && t[0] != u'~'))
        return {};
    qsizetype n = 0;
    while (n < t.size() && t[n] == t[0])
        ++n;
    if (n < 3)
        return {};
    // A backtick fence's info string holds no backtick.
    if (t[0] == u'`' && t.sliced(n).contains(u'`'))
        return {};
    // A view into `line`, not a copy. Callers keep its first character and its length, since
    // closesFence() needs both to find the matching end.
    return t.first(n);
}

// A closing fence has the opening one's character, is at least as long, and has nothing after it:
// a block opened by four backticks goes on past a line of three, and "```cpp" (6 characters, fence
// of 3) closes nothing.
bool closesFence(QStringView line, QChar fenceChar, qsizetype fenceLength) {
    const QStringView fence = fenceOf(line);
    return !fence.isEmpty() && fence[0] == fenceChar && fence.size() >= fenceLength &&
           line.trimmed().size() == fence.size();
}

// The width of a list item's marker with the space after it ("- " 2, "10. " 4), or 0 when the
// line starts no list item.
qsizetype listMarkerWidth(QStringView line) {
    const qsizetype indent = markdownIndent(line).columns;
    const QStringView t = line.trimmed();
    if (indent > 3 || t.isEmpty())
        return 0;
    // A marker alone on its line is an empty item. With text behind it a space must come first,
    // which keeps "-5" and "**bold**" from counting as items.
    if ((t[0] == u'-' || t[0] == u'*' || t[0] == u'+') && (t.size() == 1 || t[1] == u' '))
        return 2;
    // Nine digits at most, as in CommonMark: with ten, a digit stands where the "." or ")" has to
    // be, and the line is no item.
    qsizetype digits = 0;
    while (digits < t.size() && digits < 9 && t[digits].isDigit())
        ++digits;
    if (digits > 0 && digits < t.size() && (t[digits] == u'.' || t[digits] == u')') &&
        (digits + 1 == t.size() || t[digits + 1] == u' '))
        return digits + 2;
    return 0;
}

bool isListItem(QStringView line) {
    return listMarkerWidth(line) > 0;
}

bool isQuoteLine(QStringView line) {
    return markdownIndent(line).columns <= 3 && line.trimmed().startsWith(u'>');
}

// A table's delimiter row: cells of "-" with optional ":" at either end, between pipes.
bool isDelimiterRow(QStringView line) {
    QStringView t = line.trimmed();
    if (t.startsWith(u'|'))
        t = t.sliced(1);
    if (t.endsWith(u'|'))
        t = t.chopped(1);
    if (t.isEmpty())
        return false;
    // The outer pipes are gone by now, so "|:--|--:|" gives the cells ":--" and "--:". Each loses
    // its colons and must have at least one dash left. A bare "---" passes as a single cell, which
    // is why readLine() also asks for a pipe in the line above.
    for (QStringView cell : t.split(u'|')) {
        cell = cell.trimmed();
        if (cell.startsWith(u':'))
            cell = cell.sliced(1);
        if (cell.endsWith(u':'))
            cell = cell.chopped(1);
        if (cell.isEmpty())
            return false;
        for (const QChar c : cell)
            if (c != u'-')
                return false;
    }
    return true;
}

// "<br>", "<br/>", "<br />" (any case) at `i`: its length, else 0.
qsizetype lineBreakTagAt(QStringView text, qsizetype i) {
    // The shortest tag takes four characters, so one that starts closer to the end cannot be
    // complete; the check also keeps the reads at i + 1 and i + 2 within the text.
    if (i + 3 >= text.size() || text[i] != u'<' || text[i + 1].toLower() != u'b' ||
        text[i + 2].toLower() != u'r')
        return 0;
    qsizetype j = i + 3;
    while (j < text.size() && text[j] == u' ')
        ++j;
    if (j < text.size() && text[j] == u'/')
        ++j;
    return j < text.size() && text[j] == u'>' ? j + 1 - i : 0;
}

// The index of the bracket that closes the one at `open` ("[" and "]", or "(" and ")"), minding
// nesting and backslash escapes; -1 when the text holds none.
qsizetype closingBracket(QStringView text, qsizetype open) {
    // `open` must be the index of a bracket: its character decides which pair is counted, and the
    // loop starts on it so that the depth is 1 before the text inside is read.
    const QChar opening = text[open];
    const QChar closing = opening == u'[' ? u']' : u')';
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        // Steps over the escaped character, so "\]" does not close anything.
        if (text[i] == u'\\') {
            ++i;
        } else if (text[i] == opening) {
            ++depth;
        } else if (text[i] == closing && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// `text` with every ASCII punctuation character escaped, to stand as literal link text.
QString escaped(QStringView text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 128 && c.isPunct())
            out += u'\\';
        out += c;
    }
    return out;
}

// What inline preparing carries along: the link texts ("[") open, and how emoji are written.
struct InlineState {
    // Kept from one stretch to the next, since a code span may split a link's text: in "[see `x`
    // ![a](b)](c)" the image comes after the span but still inside the link.
    int linkDepth = 0;
    EmojiForm emojiForm = EmojiForm::Text;
};

// Declared ahead because the two functions call each other: an image's alt text is inline text too
// and may hold short codes or another image.
void prepareInline(QStringView text, InlineState &state, QString &out);

// An image at `i` ("![" ...) becomes a link to it (or, inside a link's text, its alt text), so
// the importer never makes an image that a view would load. Returns the index after the image,
// or `i` when no image starts there.
qsizetype prepareImage(QStringView text, qsizetype i, InlineState &state, QString &out) {
    const qsizetype altEnd = closingBracket(text, i + 1);
    if (altEnd < 0)
        return i;
    // Without the brackets: in "![cat](a.png)" at 0 the "]" is at 5, so this takes 3 characters
    // from 2, "cat".
    const QStringView alt = text.sliced(i + 2, altEnd - i - 2);
    if (altEnd + 1 < text.size() && text[altEnd + 1] == u'(') {
        const qsizetype destinationEnd = closingBracket(text, altEnd + 1);
        if (destinationEnd < 0)
            return i;
        const QStringView destination = text.sliced(altEnd + 2, destinationEnd - altEnd - 2).trimmed();
        // Links cannot nest, so inside a link's text just the alt text is kept and the destination
        // is dropped.
        if (state.linkDepth > 0) {
            prepareInline(alt, state, out);
        } else {
            out += u'[';
            if (alt.trimmed().isEmpty()) {
                // With no alt text the link would have nothing to show or click, so the address
                // stands in. A title after the first space is left out of it, but stays in the
                // destination.
                const qsizetype space = destination.indexOf(u' ');
                QStringView address = space < 0 ? destination : destination.first(space);
                if (address.startsWith(u'<') && address.endsWith(u'>'))
                    address = address.sliced(1, address.size() - 2);
                out += escaped(address);
            } else {
                prepareInline(alt, state, out);
            }
            out += u"](";
            out += destination;
            out += u')';
        }
        return destinationEnd + 1;
    }
    // "![alt][label]" or "![alt]": the same without the "!" is a link.
    return i + 1;
}

// Prepares one stretch of inline text (no code span in it). `state.linkDepth` counts the link
// texts ("[") open at its start, and at its end on return.
void prepareInline(QStringView text, InlineState &state, QString &out) {
    int &linkDepth = state.linkDepth;
    qsizetype plain = 0; // start of the text not yet copied
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // An escaped character is passed over, so "\:" or "\!" starts nothing; both characters are
        // copied later with the plain text. A backslash at the very end moves `i` beyond the text,
        // which the std::min() in the last copy allows for.
        if (c == u'\\') {
            i += 2;
            continue;
        }
        if (c == u'[') {
            ++linkDepth;
        } else if (c == u']') {
            // Held at 0, or a stray "]" would hide the next "[" and an image in that link's text
            // would become a link inside a link.
            linkDepth = std::max(0, linkDepth - 1);
        } else if (c == u'!' && i + 1 < text.size() && text[i + 1] == u'[') {
            // The text before the image has to go out first, because prepareImage() appends to
            // `out` itself.
            out += text.sliced(plain, i - plain);
            const qsizetype next = prepareImage(text, i, state, out);
            if (next == i) {
                out += c; // no image after all
                ++i;
            } else {
                i = next;
            }
            plain = i;
            continue;
        } else if (c == u':') {
            // In "10:30:smile:" the first colon finds the name "30". If the table does not have
            // it, reading goes on at the second colon, not after it, and so still finds "smile".
            qsizetype j = i + 1;
            while (j < text.size() && isNameChar(text[j]))
                ++j;
            if (j > i + 1 && j < text.size() && text[j] == u':') {
                const QString emoji = EmojiShortcodes::emoji(text.sliced(i + 1, j - i - 1));
                if (!emoji.isEmpty()) {
                    out += text.sliced(plain, i - plain);
                    // Written straight to `out`, which is not read again, so prepareImage() does
                    // not turn this image into a link as it does with images from the text.
                    if (state.emojiForm == EmojiForm::Image) {
                        out += u"![";
                        out += emoji;
                        out += u"](";
                        out += kEmojiScheme;
                        out += u':';
                        out += text.sliced(i + 1, j - i - 1);
                        out += u')';
                    } else {
                        out += emoji;
                    }
                    i = plain = j + 1;
                    continue;
                }
                // Not a known name: the closing colon may open the next short code.
                i = j;
                continue;
            }
        } else if (c == u'<') {
            if (const qsizetype n = lineBreakTagAt(text, i)) {
                out += text.sliced(plain, i - plain);
                // A line separator breaks the line inside the paragraph or table cell; a newline
                // here would end the table row.
                out += QChar(QChar::LineSeparator);
                i = plain = i + n;
                continue;
            }
        }
        ++i;
    }
    out += text.sliced(plain, std::min(i, text.size()) - plain);
}

// Prepares a run of paragraph text, leaving code spans as they are: a run of n backticks opens a
// span that the next run of exactly n backticks closes.
void prepareOutsideCodeSpans(QStringView text, EmojiForm emojiForm, QString &out) {
    // One state for the whole run, handed to each stretch between code spans, so open link texts
    // are remembered across the spans.
    InlineState state{0, emojiForm};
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
        // Runs of another length are passed over whole, so "`` a ` b ``" is one span: the single
        // backtick inside does not match the two that opened it.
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
            // `plainStart` stays where it is, so these backticks go out with the plain text around
            // them.
            i += run; // an unmatched run is literal backticks
            continue;
        }
        // The stretch before the span is prepared and written first, then the span goes out
        // untouched with its backticks; this order keeps the text in sequence.
        prepareInline(text.sliced(plainStart, i - plainStart), state, out);
        out += text.sliced(i, close + run - i);
        i = close + run;
        plainStart = i;
    }
    prepareInline(text.sliced(plainStart), state, out);
}

// Emphasis, links, code spans and tags open in a stretch of paragraph text, read one character
// at a time, so a paragraph is only cut where nothing is open.
class InlineBalance {
public:
    [[nodiscard]] bool balanced() const {
        return m_codeRun == 0 && m_brackets == 0 && m_parens == 0 && !m_angle && !m_stars && !m_underscores &&
               !m_tildes;
    }

    // Reads the character at `i`; returns the index of the next character to read.
    qsizetype read(QStringView text, qsizetype i) {
        const QChar c = text[i];
        const auto runAt = [&](qsizetype at) {
            qsizetype n = 0;
            while (at + n < text.size() && text[at + n] == c)
                ++n;
            return n;
        };
        // Inside a code span nothing but a backtick run of the opening length counts; brackets,
        // escapes and emphasis marks there are plain code.
        if (m_codeRun > 0) {
            if (c != u'`')
                return i + 1;
            const qsizetype run = runAt(i);
            if (run == m_codeRun)
                m_codeRun = 0;
            return i + run;
        }
        // The edges of the text count as spaces, so the tests below need no bounds checks.
        const QChar before = i > 0 ? text[i - 1] : QChar(u' ');
        const QChar after = i + 1 < text.size() ? text[i + 1] : QChar(u' ');
        switch (c.unicode()) {
        case u'\\':
            return i + 2;
        case u'`':
            m_codeRun = runAt(i);
            return i + m_codeRun;
        case u'[':
            ++m_brackets;
            break;
        case u']':
            if (m_brackets > 0)
                --m_brackets;
            // "](" opens a link destination. Both characters are taken at once, or the "(" would
            // be read again below and counted twice.
            if (after == u'(') {
                ++m_parens;
                return i + 2;
            }
            break;
        case u'(':
            // Counts inside a destination only: "[a](b(c))" goes 1, 2, 1, 0, while ordinary
            // parentheses in prose do not hold back a cut.
            if (m_parens > 0)
                ++m_parens;
            break;
        case u')':
            if (m_parens > 0)
                --m_parens;
            break;
        case u'<':
            // "a < b" opens nothing; a tag or an autolink has a letter or "/" right after the "<".
            if (after.isLetter() || after == u'/')
                m_angle = true;
            break;
        case u'>':
            m_angle = false;
            break;
        case u'*':
            if (!(before.isSpace() && after.isSpace()))
                m_stars = !m_stars;
            break;
        case u'_':
            if (!before.isLetterOrNumber() || !after.isLetterOrNumber())
                m_underscores = !m_underscores;
            break;
        case u'~': {
            const qsizetype run = runAt(i);
            if (run >= 2)
                m_tildes = !m_tildes;
            return i + run;
        }
        default:
            break;
        }
        return i + 1;
    }

private:
    qsizetype m_codeRun = 0;
    int m_brackets = 0;
    int m_parens = 0;
    bool m_angle = false;
    bool m_stars = false;
    bool m_underscores = false;
    bool m_tildes = false;
};

// The end of the line that starts at `start`, not beyond `limit`.
qsizetype lineEnd(QStringView text, qsizetype start, qsizetype limit) {
    // The newline itself is not included. A `start` past the limit gives the limit, which
    // cutTable() relies on when a table ends with its header or delimiter row.
    const qsizetype nl = text.indexOf(u'\n', start);
    return nl < 0 || nl > limit ? limit : nl;
}

// The end of the last non-blank line before `lineStart` (and not before `floor`).
qsizetype endBefore(QStringView text, qsizetype lineStart, qsizetype floor) {
    // Walks back line by line: for "a\n\nb" with `lineStart` 3 it passes two empty stretches and
    // returns 1, so the blank lines between two pieces belong to neither. `end` stays above
    // `floor` in the loop, so end - 1 is not negative; lastIndexOf() would count a negative index
    // from the end of the text.
    qsizetype end = lineStart;
    while (end > floor) {
        const qsizetype nl = text.lastIndexOf(u'\n', end - 1);
        const qsizetype start = nl < floor ? floor : nl + 1;
        if (!isBlank(text.sliced(start, end - start)))
            return end;
        end = nl < floor ? floor : nl;
    }
    return floor;
}

// Cutting a block into pieces: the piece being grown, and the pieces closed so far.
struct Cutter {
    QStringView text;
    QList<MarkdownPiece> &out;
    MarkdownPiece piece;

    // Closes the piece at `end` and starts the next one at `next`.
    void cut(qsizetype end, qsizetype next, MarkdownPiece::Join join) {
        // The next piece begins as a copy of this one: kind, prefix and table sample carry over
        // until the caller sets them anew.
        piece.end = end;
        out.append(piece);
        piece.start = next;
        piece.join = join;
    }
    void finish(qsizetype end) {
        piece.end = std::max(end, piece.start);
        out.append(piece);
    }
};

// A prose line a piece may start with: text that reads as a paragraph on its own, a top-level
// list item, or a quote line in a quote.
bool proseLineStart(QStringView line, bool quote) {
    if (quote)
        return isQuoteLine(line);
    const QStringView t = line.trimmed();
    // A line indented by two or more columns may belong to a list item above it and would read
    // differently on its own.
    if (t.isEmpty() || markdownIndent(line).columns > 1)
        return false;
    // Any other first character is refused, since such a line may depend on the one above: the
    // "===" under a heading, for example.
    return isListItem(line) || (t[0].isLetter() && !isListItem(line));
}

// Looks for the gentlest place to cut once a piece has kPieceChars: the start of a line, else
// after a sentence, and at kPieceCharsMax wherever it must. What is tracked here starts afresh at
// each cut, which is what lets update() go on from the start of its last piece instead of the
// start of the block.
void cutProse(Cutter &c, const MarkdownBlock &block) {
    const bool quote = block.kind == Kind::Quote;
    // A quote cut inside a line goes on behind its block's quote marker.
    qsizetype markerEnd = block.start;
    if (quote) {
        // For "> text" the marker ends at 2, so the prefix is "> ". For prose `markerEnd` stays at
        // the block's start, and the empty prefix means none to source().
        markerEnd = c.text.indexOf(u'>', block.start) + 1;
        if (markerEnd < block.end && c.text[markerEnd] == u' ')
            ++markerEnd;
    }
    InlineBalance balance;
    bool inFence = false;
    QChar fenceChar;
    qsizetype fenceLength = 0;
    qsizetype lastSpace = -1; // after the last space of the piece, once it is long enough
    qsizetype pos = c.piece.start;
    while (pos < block.end) {
        const qsizetype end = lineEnd(c.text, pos, block.end);
        const QStringView line = c.text.sliced(pos, end - pos);
        if (pos > c.piece.start && pos - c.piece.start >= MarkdownPieces::kPieceChars && !inFence &&
            balance.balanced() && proseLineStart(line, quote)) {
            c.cut(endBefore(c.text, pos, c.piece.start), pos,
                  isListItem(line) ? MarkdownPiece::Join::Line : MarkdownPiece::Join::Space);
            // A piece that starts at a line start has its own quote marker. The prefix an earlier
            // cut inside a line left behind must go, or the marker would appear twice.
            c.piece.prefixStart = c.piece.prefixEnd = 0;
            balance = {};
            lastSpace = -1;
        }
        if (const QStringView fence = fenceOf(line); !fence.isEmpty()) {
            if (!inFence) {
                inFence = true;
                fenceChar = fence[0];
                fenceLength = fence.size();
            } else if (closesFence(line, fenceChar, fenceLength)) {
                inFence = false;
            }
            pos = end + 1;
            continue;
        }
        if (inFence) {
            pos = end + 1;
            continue;
        }
        qsizetype i = pos;
        while (i < end) {
            const qsizetype length = i - c.piece.start;
            if (length >= MarkdownPieces::kPieceChars && i >= 2 && c.text[i - 1] == u' ' &&
                c.text[i].isLetter()) {
                // Remembered only from kPieceChars on, so a forced cut that falls back to it does
                // not make a tiny piece.
                lastSpace = i;
                // In "Done. Next" with `i` on the "N" at 6, the space is at 5 and the full stop at
                // 4. The space stays at the end of the closed piece.
                const QChar stop = c.text[i - 2];
                if ((stop == u'.' || stop == u'!' || stop == u'?') && balance.balanced()) {
                    c.cut(i, i, MarkdownPiece::Join::Space);
                    c.piece.prefixStart = block.start;
                    c.piece.prefixEnd = markerEnd;
                    balance = {};
                    lastSpace = -1;
                    // Looks at the same character again, now as the first of the new piece; it has
                    // not been given to `balance` yet.
                    continue;
                }
            }
            if (length >= MarkdownPieces::kPieceCharsMax) {
                // Nowhere better: after the last space, or inside a word.
                qsizetype at = lastSpace > c.piece.start ? lastSpace : i;
                // A character outside the BMP takes two UTF-16 units. Cutting between them would
                // leave half a character in each piece, so the cut moves before the first.
                if (at == i && c.text[at].isLowSurrogate())
                    --at;
                c.cut(at, at, at == lastSpace ? MarkdownPiece::Join::Space : MarkdownPiece::Join::None);
                c.piece.prefixStart = block.start;
                c.piece.prefixEnd = markerEnd;
                balance = {};
                lastSpace = -1;
                i = at;
                continue;
            }
            // The text is cut off at the line's end but not at its start, so `i` stays an offset
            // into the whole text and read() can still see the character before it.
            i = balance.read(c.text.first(end), i);
        }
        pos = end + 1;
    }
    c.finish(block.end);
}

void cutList(Cutter &c, const MarkdownBlock &block) {
    // Items left of the first item's content are top-level items.
    const QStringView first =
        c.text.sliced(block.start, lineEnd(c.text, block.start, block.end) - block.start);
    // Taken from the block's first line even when cutting goes on from a later piece, so all
    // pieces agree on what is top level. For "- a" it is 0 + 2: an item indented by 2 is nested,
    // one indented by 1 is not.
    const qsizetype contentColumn = markdownIndent(first).columns + listMarkerWidth(first);
    int items = 0;
    bool inFence = false;
    QChar fenceChar;
    qsizetype fenceLength = 0;
    qsizetype pos = c.piece.start;
    while (pos < block.end) {
        const qsizetype end = lineEnd(c.text, pos, block.end);
        const QStringView line = c.text.sliced(pos, end - pos);
        if (!inFence && isListItem(line) && markdownIndent(line).columns < contentColumn) {
            // Cuts come only before a top-level item, so a single long item stays whole, nested
            // lists included.
            if (pos > c.piece.start &&
                (items >= MarkdownPieces::kListItems || pos - c.piece.start >= MarkdownPieces::kPieceChars)) {
                c.cut(endBefore(c.text, pos, c.piece.start), pos, MarkdownPiece::Join::Line);
                items = 0;
            }
            ++items;
        }
        // Trimmed, because a fence inside an item may be indented by more than the three columns
        // fenceOf() allows. Lines in such a fence that look like items must not be counted or cut
        // at.
        if (const QStringView fence = fenceOf(line.trimmed()); !fence.isEmpty()) {
            if (!inFence) {
                inFence = true;
                fenceChar = fence[0];
                fenceLength = fence.size();
            } else if (closesFence(line.trimmed(), fenceChar, fenceLength)) {
                inFence = false;
            }
        }
        pos = end + 1;
    }
    c.finish(block.end);
}

void cutTable(Cutter &c, const MarkdownBlock &block) {
    const qsizetype headerEnd = lineEnd(c.text, block.start, block.end);
    // Past the header and the delimiter row: for "a|b\n-|-\n1|2" the header ends at 3, the
    // delimiter row at 7, and the rows start at 8. Without any rows this would lie beyond the
    // block, so it is held at the block's end and the loop does not run.
    const qsizetype rowsStart = std::min(lineEnd(c.text, headerEnd + 1, block.end) + 1, block.end);
    int rows = 0;
    qsizetype pos = std::max(c.piece.start, rowsStart);
    while (pos < block.end) {
        const qsizetype end = lineEnd(c.text, pos, block.end);
        if (pos > c.piece.start &&
            (rows >= MarkdownPieces::kTableRows || pos - c.piece.start >= MarkdownPieces::kPieceChars)) {
            c.cut(endBefore(c.text, pos, c.piece.start), pos, MarkdownPiece::Join::Line);
            if (c.piece.sampleEnd == c.piece.sampleStart) { // the first cut: the first piece is the sample
                // cut() has already appended the first piece, so the sample is written into it
                // there as well as into the piece being grown. Later pieces copy it, so all of
                // them can take their column widths from the same rows.
                c.out.last().sampleStart = c.piece.sampleStart = block.start;
                c.out.last().sampleEnd = c.piece.sampleEnd = c.out.last().end;
            }
            // Rows alone do not import as a table, so each later piece gets the header and
            // delimiter row in front; the flag below tells that this header is a repeat.
            c.piece.prefixStart = block.start;
            c.piece.prefixEnd = rowsStart;
            c.piece.repeatsTableHeader = true;
            rows = 0;
        }
        ++rows;
        pos = end + 1;
    }
    c.finish(block.end);
}

void cutCode(Cutter &c, const MarkdownBlock &block) {
    const bool fenced = block.kind == Kind::FencedCode;
    const qsizetype firstEnd = lineEnd(c.text, block.start, block.end);
    // Read from the block's first line, not the piece's, because a later piece starts with code.
    // The closing fence is tested against it.
    const QStringView fence =
        fenced ? fenceOf(c.text.sliced(block.start, firstEnd - block.start)) : QStringView();
    bool previousBlank = true;
    qsizetype pos = fenced ? std::max(c.piece.start, firstEnd + 1) : c.piece.start;
    while (pos < block.end) {
        const qsizetype end = lineEnd(c.text, pos, block.end);
        const QStringView line = c.text.sliced(pos, end - pos);
        const bool blank = isBlank(line);
        // Cuts between two non-blank lines: blank lines at either edge of an indented code block
        // are not part of it, and a piece that began or ended with them would lose them. The
        // closing fence does not start a piece either, as that piece would show an empty code
        // block.
        if (pos > c.piece.start && pos - c.piece.start >= MarkdownPieces::kPieceChars && !blank &&
            !previousBlank && !(fenced && closesFence(line, fence[0], fence.size()))) {
            // pos - 1 is the newline between the two lines; Join::Line stands for it.
            c.cut(pos - 1, pos, MarkdownPiece::Join::Line);
            if (fenced) {
                // Repeats the opening fence line with its newline, so the language goes along. The
                // closed piece needs no closing fence, since an open one runs to the end of its
                // text.
                c.piece.prefixStart = block.start;
                c.piece.prefixEnd = firstEnd + 1;
            }
        }
        previousBlank = blank;
        pos = end + 1;
    }
    c.finish(block.end);
}

void cutPlain(Cutter &c, const MarkdownBlock &block) {
    while (block.end - c.piece.start > MarkdownPieces::kPieceChars) {
        const qsizetype from = c.piece.start + MarkdownPieces::kPieceChars;
        const qsizetype limit = std::min(c.piece.start + MarkdownPieces::kPieceCharsMax, block.end);
        // Limits the search by slicing off the end only, so the index found is still one into the
        // whole text.
        const qsizetype nl = c.text.sliced(0, limit).indexOf(u'\n', from);
        if (nl >= 0) {
            c.cut(nl, nl + 1, MarkdownPiece::Join::Line);
            continue;
        }
        if (block.end - c.piece.start <= MarkdownPieces::kPieceCharsMax)
            break; // a line break may still come
        const qsizetype space = c.text.sliced(0, limit).lastIndexOf(u' ');
        // The space stays with the closed piece, so the pieces join with nothing between them. A
        // space before `from` would make the piece too short, and the cut then falls at the limit.
        qsizetype at = space >= from ? space + 1 : limit;
        // At this point more than kPieceCharsMax is left, so the limit lies before the block's end
        // and the character there can be read.
        if (at == limit && c.text[at].isLowSurrogate())
            --at;
        c.cut(at, at, MarkdownPiece::Join::None);
    }
    c.finish(block.end);
}

} // namespace

// Measures the indent twice, as characters and as columns. A tab goes to the next multiple of 4:
// two spaces and a tab are 3 characters but 4 columns, not 6.
MarkdownIndent markdownIndent(QStringView line) {
    MarkdownIndent indent;
    for (; indent.length < line.size(); ++indent.length) {
        if (line[indent.length] == u' ')
            ++indent.columns;
        else if (line[indent.length] == u'\t')
            indent.columns += 4 - indent.columns % 4;
        else
            break;
    }
    return indent;
}

// Read on first use and kept for the life of the program. If the file cannot be opened the empty
// table is kept too, without another try, and short codes stay in the text as typed.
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
            // Skips lines with no tab or no name before it. Trimming drops a "\r" at the line's
            // end, and when a name occurs twice the later line wins.
            if (tab > 0)
                t.insert(line.first(tab).toString(), line.sliced(tab + 1).trimmed().toString());
        }
        return t;
    }();
    return table;
}

// Empty for an unknown name, which prepareInline() takes as a sign to leave the text alone.
QString EmojiShortcodes::emoji(QStringView name) {
    return table().value(name.toString());
}

qsizetype EmojiShortcodes::size() {
    return table().size();
}

QString prepareMarkdown(QStringView text, EmojiForm emojiForm) {
    // Each rewrite starts at one of these three characters, so a text without them can be returned
    // unchanged and the line scan is spared.
    if (!text.contains(u':') && !text.contains(u'<') && !text.contains(u'!'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    QChar fenceChar; // of the open fence, while inside a fenced block
    qsizetype fenceLength = 0;
    bool afterBlank = true;    // the previous line was blank, or this is the first line
    bool inList = false;       // the lines belong to a list item
    bool indentedCode = false; // inside an indented code block
    qsizetype proseStart = -1; // start of the pending run of inline text
    // Pending inline text has to be written before any literal line is appended, or the output
    // would change order. Each flush also starts a new InlineState, so a "[" left open does not
    // reach into the next run.
    const auto flushProse = [&](qsizetype end) {
        if (proseStart >= 0)
            prepareOutsideCodeSpans(text.sliced(proseStart, end - proseStart), emojiForm, out);
        proseStart = -1;
    };
    qsizetype start = 0;
    while (start <= text.size()) {
        const qsizetype nl = text.indexOf(u'\n', start);
        const qsizetype lineEnd = nl < 0 ? text.size() : nl;
        const qsizetype end = nl < 0 ? text.size() : nl + 1;
        const QStringView line = text.sliced(start, lineEnd - start);
        const bool blank = isBlank(line);
        bool literal = true;
        // `literal` stays true for the closing fence line as well, so it is copied as it stands.
        if (fenceLength > 0) {
            if (closesFence(line, fenceChar, fenceLength))
                fenceLength = 0;
        } else if (const QStringView open = fenceOf(line); !open.isEmpty()) {
            fenceChar = open[0];
            fenceLength = open.size();
        } else if (blank) {
            literal = false;
        } else if ((afterBlank || indentedCode) && !inList && markdownIndent(line).columns >= 4) {
            indentedCode = true;
        } else {
            literal = false;
            indentedCode = false;
            if (isListItem(line))
                inList = true;
            else if (afterBlank && markdownIndent(line).columns < 2)
                inList = false;
        }
        if (literal) {
            flushProse(start);
            out += text.sliced(start, end - start);
        } else if (proseStart < 0) {
            // Lines are gathered instead of prepared one by one, since a code span or a link may
            // run over a line break.
            proseStart = start;
        }
        if (blank && fenceLength == 0)
            flushProse(end); // a code span never crosses a blank line
        afterBlank = blank;
        if (nl < 0)
            break;
        start = end;
    }
    flushProse(text.size());
    return out;
}

void MarkdownBlockScanner::reset() {
    // These hold what is known after the last complete line. A text that does not continue the
    // scanned one needs this reset first, because scan() starts at m_next without checking what
    // came before.
    m_state = {};
    m_next = 0;
    m_closedCount = 0;
    m_blocks.clear();
}

// Also called with no block open, when it merely resets. The fence fields are left alone:
// readLine() sets them when a fence opens and clears the length when it closes.
void MarkdownBlockScanner::close(State &state) {
    if (state.blockStart >= 0)
        m_blocks.append({state.blockStart, state.blockEnd, state.kind});
    state.blockStart = -1;
    state.blockEnd = -1;
    state.kind = Kind::Prose;
    state.blockLines = 0;
    state.firstLineHasPipe = false;
    state.sawBlank = false;
}

void MarkdownBlockScanner::readLine(State &state, QStringView line, qsizetype start) {
    if (state.fenceLength > 0) {
        ++state.blockLines;
        // Blank lines inside a fence move the end along, while those outside do not, so blank
        // lines trailing any other block are left out of it.
        state.blockEnd = start + line.size();
        if (closesFence(line, state.fenceChar, state.fenceLength)) {
            state.fenceLength = 0;
            // A fence inside a list item ends here without ending the list around it.
            if (state.kind == Kind::FencedCode)
                close(state); // the next line starts the next block
        }
        return;
    }
    if (isBlank(line)) {
        if (state.blockStart >= 0) {
            state.sawBlank = true;
            ++state.blockLines;
        }
        return;
    }
    const QStringView fence = fenceOf(line);
    const qsizetype indent = markdownIndent(line).columns;
    const bool inList = state.kind == Kind::List;
    // After a blank line, another item or a line indented by at least 2 columns keeps the list
    // going; anything else starts a new block.
    const bool continuesList = inList && (isListItem(line) || indent >= 2);
    const bool fenceOfItsOwn = !fence.isEmpty() && (!inList || indent == 0);
    // Without a blank line in between, a line of another kind stays in the open block, a list item
    // right under a paragraph for instance, unless it opens a fence. A fence inside a list has to
    // stand at column 0 to break out of it.
    if (state.blockStart < 0 || (state.sawBlank && !continuesList) || fenceOfItsOwn) {
        close(state);
        state.blockStart = start;
        state.blockLines = 1;
        state.firstLineHasPipe = line.contains(u'|');
        if (!fence.isEmpty())
            state.kind = Kind::FencedCode;
        else if (indent >= 4)
            state.kind = Kind::IndentedCode;
        else if (isListItem(line))
            state.kind = Kind::List;
        else if (isQuoteLine(line))
            state.kind = Kind::Quote;
        else
            state.kind = Kind::Prose;
    } else {
        ++state.blockLines;
        // The second line alone can turn prose into a table. The block has to change its kind in
        // place here, because its header line was already read as prose.
        if (state.blockLines == 2 && state.kind == Kind::Prose && state.firstLineHasPipe &&
            isDelimiterRow(line))
            state.kind = Kind::Table;
    }
    state.sawBlank = false;
    if (!fence.isEmpty()) {
        state.fenceChar = fence[0];
        state.fenceLength = fence.size();
    }
    state.blockEnd = start + line.size();
}

void MarkdownBlockScanner::scan(QStringView text) {
    // Drops what the last call added for its unfinished line and its open block; both are worked
    // out again from the saved state.
    m_blocks.resize(m_closedCount);
    State state = m_state;
    qsizetype pos = m_next;
    while (pos < text.size()) {
        const qsizetype nl = text.indexOf(u'\n', pos);
        const qsizetype end = nl < 0 ? text.size() : nl;
        readLine(state, text.sliced(pos, end - pos), pos);
        if (nl < 0)
            break; // the last line may still grow: what it did is undone next time
        // Saved only once a newline has ended the line. An unfinished "``" may still become "```",
        // so its effect must stay in the local copy.
        m_state = state;
        m_next = nl + 1;
        m_closedCount = m_blocks.size();
        pos = nl + 1;
    }
    // The open block is listed as well so that it can be shown, but it is not counted in
    // m_closedCount and the next call replaces it.
    if (state.blockStart >= 0)
        m_blocks.append({state.blockStart, state.blockEnd, state.kind});
}

QList<MarkdownBlock> splitMarkdownBlocks(QStringView markdown) {
    MarkdownBlockScanner scanner;
    scanner.scan(markdown);
    return scanner.blocks();
}

void appendMarkdownPieces(QStringView text, const MarkdownBlock &block, const MarkdownPiece &from,
                          QList<MarkdownPiece> &out) {
    Cutter cutter{text, out, from};
    // `from` may start in the middle of the block, at its last piece; the cutters then go on there
    // and take the block's own data from `block`.
    cutter.piece.blockKind = block.kind;
    if (from.kind == MarkdownPiece::Kind::Plain) {
        cutPlain(cutter, block);
        return;
    }
    switch (block.kind) {
    case Kind::List:
        cutList(cutter, block);
        break;
    case Kind::Table:
        cutTable(cutter, block);
        break;
    case Kind::FencedCode:
    case Kind::IndentedCode:
        cutCode(cutter, block);
        break;
    case Kind::Prose:
    case Kind::Quote:
        cutProse(cutter, block);
        break;
    }
}

qsizetype MarkdownPieces::update(const QString &text) {
    // An edit anywhere in the known text invalidates the offsets, so everything starts over. Text
    // that merely grew keeps its state, and the first call passes too, since every text starts
    // with the empty one.
    if (!text.startsWith(m_text)) {
        m_text.clear();
        m_scanner.reset();
        m_pieces.clear();
        m_stableBlocks = 0;
        m_stablePieces = 0;
        m_openPieces = 0;
    } else if (text.size() == m_text.size()) {
        return m_pieces.size();
    }
    m_text = text;
    m_scanner.scan(m_text);
    const QList<MarkdownBlock> &blocks = m_scanner.blocks();

    // The pieces of blocks closed for good stay. The block that was open may have grown: its
    // pieces but the last stay too, unless it changed its kind or turned plain.
    const qsizetype base = m_stablePieces;
    const QList<MarkdownPiece> old = m_pieces.sliced(base);
    m_pieces.resize(base);
    const qsizetype closed = m_scanner.closedCount();
    qsizetype stablePieces = -1;
    qsizetype openPieces = 0;
    for (qsizetype b = m_stableBlocks; b < blocks.size(); ++b) {
        const MarkdownBlock &block = blocks[b];
        // A block over the limit is shown as plain text. One that crosses it while growing gets
        // all its pieces cut again, because `plain` then differs from m_openPlain.
        const bool plain = block.end - block.start > kPlainLimit;
        const qsizetype first = m_pieces.size();
        if (b == closed)
            stablePieces = first;
        MarkdownPiece from{block.start, block.start};
        from.kind = plain ? MarkdownPiece::Kind::Plain : MarkdownPiece::Kind::Markdown;
        if (b == m_stableBlocks && m_openPieces > 0 && block.start == m_openBlock.start &&
            block.kind == m_openBlock.kind && plain == m_openPlain) {
            // `old` begins with the open block's pieces, as the settled ones end at `base`. All
            // but the last are taken over, and cutting goes on from the last, whose end may move.
            m_pieces.append(old.first(m_openPieces - 1));
            from = old[m_openPieces - 1];
        }
        appendMarkdownPieces(m_text, block, from, m_pieces);
        if (b == closed)
            openPieces = m_pieces.size() - first;
    }
    // No open block, so every piece belongs to a closed one and is settled.
    if (stablePieces < 0)
        stablePieces = m_pieces.size();
    m_stableBlocks = closed;
    m_stablePieces = stablePieces;
    m_openPieces = openPieces;
    if (closed < blocks.size()) {
        m_openBlock = blocks[closed];
        m_openPlain = m_openBlock.end - m_openBlock.start > kPlainLimit;
    }

    // Finds the first piece that differs: with `base` 5 and three old pieces of which just the
    // last grew, the result is 7. If all old pieces are unchanged, it is the index of the first
    // new one, or the piece count when nothing was added.
    for (qsizetype i = 0; i < old.size(); ++i) {
        if (base + i >= m_pieces.size() || m_pieces[base + i] != old[i])
            return base + i;
    }
    return base + old.size();
}

QString MarkdownPieces::source(const MarkdownPiece &piece) const {
    const QStringView text(m_text);
    // Plain pieces skip the preparing, so short codes and tags in them stay as typed.
    if (piece.kind == MarkdownPiece::Kind::Plain)
        return text.sliced(piece.start, piece.end - piece.start).toString();
    if (piece.prefixEnd == piece.prefixStart)
        return prepareMarkdown(text.sliced(piece.start, piece.end - piece.start), EmojiForm::Image);
    QString markdown;
    markdown.reserve(piece.prefixEnd - piece.prefixStart + piece.end - piece.start);
    // Joined before preparing, not after: the opening fence in the prefix is what tells
    // prepareMarkdown() that the lines behind it are code, where a ":name:" must stay as it is.
    markdown += text.sliced(piece.prefixStart, piece.prefixEnd - piece.prefixStart);
    markdown += text.sliced(piece.start, piece.end - piece.start);
    return prepareMarkdown(markdown, EmojiForm::Image);
}
