#pragma once

#include "assistant/markdown_source.h"

#include <QTextDocument>

#include <climits>

// A text document that never loads a resource: no image, no style sheet, no file.
class InertTextDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

// Fills `document` with one piece of a Markdown text (`source`: MarkdownPieces::source()) so
// that its layout, if it has one, runs once, after the whole piece is in: Markdown goes through
// Qt's importer (GitHub dialect, raw HTML shown as text) inside one edit block. A list that
// goes on from an earlier piece goes on with its numbers (hidden items stand in for the earlier
// ones); a table that goes on from an earlier piece drops its repeated header row again. A table
// gets `columnWidths` (markdownTableColumnWidths()) when given, so its pieces line up.
void fillMarkdownPiece(QTextDocument *document, const MarkdownPiece &piece, const QString &source,
                       const QList<qreal> &columnWidths = {});

// Makes `document`, filled with an earlier state of a piece (fillMarkdownPiece()), show what
// `fresh` (the piece filled anew, away from any layout) shows, changing as little as it can: the
// leading blocks the two share stay, a block whose text and formats go on in `fresh` only gets
// what is new at its end, and the blocks after it are replaced, all in one edit block, so that a
// layout relays out only the blocks that changed. A block that joins a list joins the list the
// earlier blocks of `document` belong to, so its number goes on. Returns the number of the first
// block changed (the block count when nothing changed), or -1 when it does not patch documents
// with tables or with hidden items in the part that changed: the caller fills those afresh.
int patchMarkdownDocument(QTextDocument *document, const QTextDocument &fresh);

// Makes `document`, filled from `before` (fillMarkdownPiece()), show `source` (the same piece
// grown: `before` followed by more text) without importing it again, when the new text can only
// add to what the last blocks show: code lines appended inside a fenced code block that stays
// open. Returns false, leaving `document` as it was, when that does not hold: the caller patches
// or fills the document instead.
bool growMarkdownPiece(QTextDocument *document, const MarkdownPiece &piece, QStringView before,
                       QStringView source);

// The content widths of the columns of a table cut into pieces, from the Markdown of its first
// piece (`sample`: header, delimiter row and rows): each column as wide as its widest cell there
// (header cells bold), all narrowed alike when the table would not fit in `maxWidth`.
[[nodiscard]] QList<qreal> markdownTableColumnWidths(QStringView sample, const QFont &font, qreal maxWidth);

// The rules of the tables of a laid-out document (drawn by the view, since the tables have no
// borders of their own): a line above every row and under the last, one left of every column and
// right of the last, 1 wide, in the document's coordinates.
[[nodiscard]] QList<QRectF> markdownTableRules(const QTextDocument *document);

// The plain text of [from, to) of a filled document, as toPlainText() gives it but without the
// hidden items and the empty lines around tables.
[[nodiscard]] QString markdownPlainText(const QTextDocument *document, int from = 0, int to = INT_MAX);

// The width `document`, laid out `maxWidth` wide (or narrower), needs: its widest line, or
// `maxWidth` when a line had to wrap (the text would be wider than that).
[[nodiscard]] qreal markdownContentWidth(const QTextDocument *document, qreal maxWidth);
