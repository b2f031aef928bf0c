#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Emoji short codes (":smile:") by name, read once from the generated table in the resources
// (data/emoji/shortcodes.tsv: "name<TAB>emoji" lines, "#" lines are comments).
class EmojiShortcodes {
public:
    // The emoji of `name`, or an empty string for a name the table does not hold.
    [[nodiscard]] static QString emoji(const QString &name);
    [[nodiscard]] static qsizetype size();

private:
    [[nodiscard]] static const QHash<QString, QString> &table();
};

// Markdown text with every ":name:" whose name (lower-case letters, digits, "_", "+", "-") is in
// the emoji table replaced by that emoji. Code stays literal: fenced blocks, indented code blocks
// and code spans are copied unchanged, as is a name the table does not know.
[[nodiscard]] QString replaceEmojiShortcodes(const QString &markdown);

// One top-level block of a Markdown text as the view shows it: a paragraph, heading, list,
// table, quote or code block. `start` is its offset in the text; `text` runs to its last
// non-blank line.
struct MarkdownBlock {
    qsizetype start = 0;
    QString text;

    [[nodiscard]] bool operator==(const MarkdownBlock &) const = default;
};

// Splits Markdown into top-level blocks at blank lines. Never splits inside a fenced code block,
// and keeps a list together with its indented continuations and further items, so each block
// renders on its own exactly as it does inside the whole text. Text after a blank line that
// opens nothing new (a lazy continuation) also starts a new block.
[[nodiscard]] QList<MarkdownBlock> splitMarkdownBlocks(const QString &markdown, qsizetype from = 0);
