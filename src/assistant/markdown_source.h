#pragma once

#include <QHash>
#include <QList>
#include <QString>

// How a line is indented: the columns its leading spaces and tabs take (a tab goes on to the next
// multiple of 4), and how many characters they are.
struct MarkdownIndent {
    qsizetype columns = 0;
    qsizetype length = 0;
};
[[nodiscard]] MarkdownIndent markdownIndent(QStringView line);

// Emoji short codes (":smile:") by name, read once from the generated table in the resources
// (data/emoji/shortcodes.tsv: "name<TAB>emoji" lines, "#" lines are comments).
class EmojiShortcodes {
public:
    // The emoji of `name`, or an empty string for a name the table does not hold.
    [[nodiscard]] static QString emoji(QStringView name);
    [[nodiscard]] static qsizetype size();

private:
    [[nodiscard]] static const QHash<QString, QString> &table();
};

// How a short code's emoji is written: as its text, or as an image "![😄](emoji:smile)" that the
// document draws from an image made once per emoji and size (markdown_document.h): a colour emoji
// font's glyphs cost a bitmap decode each time a layout measures them.
enum class EmojiForm : quint8 { Text, Image };
inline constexpr QStringView kEmojiScheme = u"emoji";

// Markdown text made ready for Qt's importer in one pass over it: every ":name:" whose name
// (lower-case letters, digits, "_", "+", "-") is in the emoji table becomes that emoji, and every
// "<br>" ("<br/>", "<br />") a line break inside its paragraph or table cell (the text is read
// with raw HTML off). Code stays literal: fenced blocks, indented code blocks and code spans are
// copied unchanged, as is a name the table does not know.
[[nodiscard]] QString prepareMarkdown(QStringView markdown, EmojiForm emojiForm = EmojiForm::Text);

// One top-level block of a Markdown text: its lines from `start` to the end of its last
// non-blank line (`end`, exclusive).
struct MarkdownBlock {
    enum class Kind : quint8 {
        Prose,        // paragraphs and headings, and anything else read line by line
        List,         // a list with its nested lists and continuations
        Table,        // a header row, a delimiter row and the rows under it
        FencedCode,   // from its opening fence to its closing one (or the end)
        IndentedCode, // lines indented by four spaces
        Quote,        // lines starting with ">"
    };
    qsizetype start = 0;
    qsizetype end = 0;
    Kind kind = Kind::Prose;

    [[nodiscard]] bool operator==(const MarkdownBlock &) const = default;
};

// Finds the top-level blocks of a text that grows at its end, reading each line once: blocks
// end at blank lines, except inside a fenced code block and where a list goes on after one; a
// fence that opens at the left margin starts a block of its own, and the line after a closing
// fence starts the next one. Text after a blank line that opens nothing new (a lazy
// continuation) also starts a new block. Each block renders on its own as it does inside the
// whole text.
class MarkdownBlockScanner {
public:
    // Reads `text`, which must extend the text read before (call reset() for another text).
    void scan(QStringView text);
    void reset();
    // The closed blocks, then the last one, which may still grow (or, while its first lines
    // arrive, change its kind).
    [[nodiscard]] const QList<MarkdownBlock> &blocks() const { return m_blocks; }
    // How many of blocks() are closed for good: only the ones after them may still change.
    [[nodiscard]] qsizetype closedCount() const { return m_closedCount; }

    struct State {
        qsizetype blockStart = -1;
        qsizetype blockEnd = -1;
        MarkdownBlock::Kind kind = MarkdownBlock::Kind::Prose;
        qsizetype blockLines = 0; // lines read of the block, blank ones included
        bool firstLineHasPipe = false;
        QChar fenceChar; // of the open fence, while inside one
        qsizetype fenceLength = 0;
        bool sawBlank = false;
    };

private:
    void readLine(State &state, QStringView line, qsizetype start);
    void close(State &state);

    State m_state;               // after the last complete line
    qsizetype m_next = 0;        // start of the first line not read to its end
    qsizetype m_closedCount = 0; // blocks closed by complete lines
    QList<MarkdownBlock> m_blocks;
};

// The blocks of a whole text.
[[nodiscard]] QList<MarkdownBlock> splitMarkdownBlocks(QStringView markdown);

// What one view item shows of a Markdown text: a whole block, or a part of a block that grew
// past the piece limits, so that no single item's layout grows with the text. A block above
// MarkdownPieces::kPlainLimit is shown as plain text.
struct MarkdownPiece {
    enum class Kind : quint8 { Markdown, Plain };
    // How the piece follows the one before it.
    enum class Join : quint8 {
        Block, // a new block: a gap before it, a line break between the plain texts
        Line,  // the next line of the same block (list item, table row, code line)
        Space, // the same paragraph, cut between words
        None,  // the same line, cut inside a word or after a space it keeps
    };
    qsizetype start = 0; // the text shown, [start, end) of the whole text
    qsizetype end = 0;
    // Lines of the block repeated before a continuation: a table's header and delimiter rows
    // (whose repeated header row is dropped again from the built table) or a code block's
    // opening fence. Empty when prefixEnd == prefixStart.
    qsizetype prefixStart = 0;
    qsizetype prefixEnd = 0;
    // A table cut into pieces gives every piece the column widths its first piece's rows need,
    // measured from [sampleStart, sampleEnd) (that first piece); empty for other pieces.
    qsizetype sampleStart = 0;
    qsizetype sampleEnd = 0;
    Kind kind = Kind::Markdown;
    Join join = Join::Block;
    MarkdownBlock::Kind blockKind = MarkdownBlock::Kind::Prose;
    bool repeatsTableHeader = false;

    [[nodiscard]] bool operator==(const MarkdownPiece &) const = default;
};

// The pieces of a Markdown text that grows at its end. When the text extends the text before,
// only the pieces of its last block are redone (from that block's last piece on), so the work
// per change follows the size of the change, not of the text.
class MarkdownPieces {
public:
    // A piece ends at the first good place after this many characters: a line start, or
    // between sentences in a paragraph ...
    static constexpr qsizetype kPieceChars = 2048;
    // ... and at the latest at twice as many (a paragraph is then cut between words).
    static constexpr qsizetype kPieceCharsMax = 2 * kPieceChars;
    // A list piece ends after this many top-level items, a table piece after this many rows.
    static constexpr int kListItems = 200;
    static constexpr int kTableRows = 20;
    // A block longer than this is shown as plain text.
    static constexpr qsizetype kPlainLimit = 64 * 1024;

    // Reads `text`. Returns the index of the first piece that is new or differs from before
    // (pieces().size() when none does).
    qsizetype update(const QString &text);
    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] const QList<MarkdownPiece> &pieces() const { return m_pieces; }
    // What the piece's document is built from: for Markdown, its repeated prefix and its text,
    // prepared (prepareMarkdown, emoji as images); for plain text, its text as it is.
    [[nodiscard]] QString source(const MarkdownPiece &piece) const;

private:
    QString m_text;
    MarkdownBlockScanner m_scanner;
    QList<MarkdownPiece> m_pieces;
    qsizetype m_stableBlocks = 0; // blocks closed for good, whose pieces are final ...
    qsizetype m_stablePieces = 0; // ... and their pieces
    MarkdownBlock m_openBlock;    // the block after them, as its pieces were made
    bool m_openPlain = false;
    qsizetype m_openPieces = 0; // its pieces
};

// Appends the pieces of `block` to `out`, going on from `from`: the first piece of the block,
// or a later piece found before. For tests and for MarkdownPieces.
void appendMarkdownPieces(QStringView text, const MarkdownBlock &block, const MarkdownPiece &from,
                          QList<MarkdownPiece> &out);
