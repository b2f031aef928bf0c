/*
 * Checks how Markdown text is rewritten, split into blocks, cut into pieces and turned into
 * QTextDocuments. Tests of whole documents hand text to MarkdownPieces::update, fill a document
 * from one of its pieces and inspect the laid-out result, or compare it with a document filled in
 * one go. The text helpers at the top build inputs of a wanted length, and difference names the
 * first mismatch between two documents. For growing text the order matters: update returns the
 * index of the first piece to redo, and the documents from there on are grown, patched or refilled
 * against the source they last showed.
 */
#include "assistant/markdown_document.h"
#include "assistant/markdown_source.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

namespace {

using Kind = MarkdownBlock::Kind;

// The offsets of a block count from the start of the text that was split, with the end exclusive,
// so the view passed here has to be that same text.
QStringList texts(QStringView text, const QList<MarkdownBlock> &blocks) {
    QStringList out;
    for (const MarkdownBlock &b : blocks)
        out << text.sliced(b.start, b.end - b.start).toString();
    return out;
}

// A document that counts the resources it is asked for.
class CountingDocument : public QTextDocument {
public:
    // QTextDocument looks among the resources already added to it before it calls loadResource. An
    // image registered beforehand therefore leaves this at 0, and a count above 0 means the
    // document wanted something it did not hold.
    int loads = 0;

protected:
    QVariant loadResource(int, const QUrl &) override {
        ++loads;
        return {};
    }
};

// The reference for the piecewise tests: the whole text is prepared and imported by Qt in one go.
// MarkdownNoHTML keeps tags as literal text, and toPlainText gives the line separators made from
// break tags back as newlines.
QString plainOf(const QString &markdown) {
    QTextDocument document;
    document.setMarkdown(prepareMarkdown(markdown),
                         QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                         QTextDocument::MarkdownNoHTML));
    return document.toPlainText();
}

// The non-empty lines of a text, each trimmed.
QStringList lines(const QString &text) {
    QStringList out;
    for (const QString &line : text.split(u'\n'))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

// Appends whole units until the size is reached, so the result can be longer than asked: size 10
// with units of 4 characters gives 12. The unit must return some text, or the loop does not end.
QString repeated(qsizetype size, const std::function<QString(int)> &unit) {
    QString text;
    for (int i = 0; text.size() < size; ++i)
        text += unit(i);
    return text;
}

// One line without a newline, hence a single paragraph however long it gets. Bold text, a code
// span holding a short code and a link recur throughout, so cuts come close to markup. Both places
// marked %1 are filled by the one arg call.
QString longParagraph(qsizetype size) {
    return repeated(size, [](int i) {
        return QStringLiteral(
                   "Sentence %1 has **bold words** and `code :smile:` and a [link](https://x.example/%1). ")
            .arg(i);
    });
}

// Items are numbered from 1, which longBlocksShowAsTheyWould relies on when it follows the numbers
// from piece to piece.
QString longList(qsizetype size) {
    return repeated(size, [](int i) { return QStringLiteral("%1. Item with *emphasis* %1\n").arg(i + 1); });
}

// A nested item follows every fourth bullet, starting with the first: i = 0, 4, 8 puts one under
// items 1, 5 and 9.
QString longBullets(qsizetype size) {
    return repeated(size, [](int i) {
        return QStringLiteral("- Item with *emphasis* %1\n").arg(i + 1) +
               (i % 4 == 0 ? QStringLiteral("  - nested under %1\n").arg(i + 1) : QString());
    });
}

// The size covers the rows alone; the header and the delimiter row come on top. The dollar sign
// before %1 is plain text and stays in the cell.
QString longTable(qsizetype size) {
    return QStringLiteral("| Day | Amount |\n|---|---:|\n") +
           repeated(size, [](int i) { return QStringLiteral("| day %1 | $%1 |\n").arg(i); });
}

// The short code sits in a Python comment inside the fence, where it has to survive as typed. The
// size leaves out the two fence lines.
QString longCode(qsizetype size) {
    return QStringLiteral("```python\n") +
           repeated(size, [](int i) { return QStringLiteral("x%1 = %1  # :smile: stays\n").arg(i); }) +
           QStringLiteral("```\n");
}

// Looks at the direct children of the root frame and returns the first table among them, or null
// when there is none. The document keeps ownership of the table.
QTextTable *firstTable(QTextDocument &document) {
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    return nullptr;
}

// Builds a piece's document the way the view does.
void build(QTextDocument &document, const MarkdownPieces &pieces, const MarkdownPiece &piece) {
    // The piece has to come from the same MarkdownPieces, and before its next update, because
    // source reads the text the piece was cut from.
    fillMarkdownPiece(&document, piece, pieces.source(piece));
}

// Where two filled documents differ, or an empty string: block texts, visibility, formats (the
// lists a block belongs to compared by the number it shows), the text of every format run, and
// the size and widest line at one width. Lists and tables are told apart by their formats, not
// by the number a document gave them.
QString difference(QTextDocument &patched, QTextDocument &fresh) {
    // Neighbouring fragments with equal formats are merged into one run, so that "ab" followed by
    // "cd" in one document equals "abcd" in the other. Only a change of format or of text counts
    // as a difference, not how a document divides its text.
    const auto runs = [](const QTextBlock &block) {
        QList<std::pair<QString, QTextCharFormat>> out;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!out.isEmpty() && out.last().second == fragment.charFormat())
                out.last().first += fragment.text();
            else
                out.append({fragment.text(), fragment.charFormat()});
        }
        return out;
    };
    // The format is taken by value, so clearing the property here does not alter the document it
    // came from.
    const auto withoutObject = [](QTextFormat format) {
        format.clearProperty(QTextFormat::ObjectIndex);
        return format;
    };
    // Equal counts are needed before the loop below, which advances both blocks together but tests
    // only the first for its end.
    if (patched.blockCount() != fresh.blockCount())
        return QStringLiteral("%1 blocks, not %2").arg(patched.blockCount()).arg(fresh.blockCount());
    for (QTextBlock a = patched.begin(), b = fresh.begin(); a.isValid(); a = a.next(), b = b.next()) {
        const QString where = QStringLiteral("block %1 (%2): ").arg(b.blockNumber()).arg(b.text().left(40));
        if (a.text() != b.text())
            return where + "text " + a.text();
        if (a.isVisible() != b.isVisible())
            return where + "visibility";
        if (withoutObject(a.blockFormat()) != withoutObject(b.blockFormat()) ||
            withoutObject(a.charFormat()) != withoutObject(b.charFormat()))
            return where + "block format";
        // The first test settles that both blocks are in a list or neither is. After it a list on
        // one side implies one on the other, so both pointers can be followed. Comparing the item
        // text catches a list that was split in two: the item showing "3." in one document would
        // show "1." in the other.
        if (bool(a.textList()) != bool(b.textList()) ||
            (a.textList() && (a.textList()->itemText(a) != b.textList()->itemText(b) ||
                              a.textList()->format() != b.textList()->format())))
            return where + "list item " + (a.textList() ? a.textList()->itemText(a) : QString());
        if (runs(a) != runs(b))
            return where + "formats of the text";
    }
    // Both documents get the same width before their sizes are compared. The patched document
    // keeps this width afterwards, which matches the 300 that patchedLikeFresh gives it at the
    // start.
    patched.setTextWidth(300);
    fresh.setTextWidth(300);
    if (patched.size() != fresh.size() || patched.idealWidth() != fresh.idealWidth())
        return QStringLiteral("laid out %1x%2, not %3x%4")
            .arg(patched.idealWidth())
            .arg(patched.size().height())
            .arg(fresh.idealWidth())
            .arg(fresh.size().height());
    return {};
}

} // namespace

// Qt Test runs the private slots as tests; one ending in _data is run first and fills the rows
// that the slot of the same name reads with QFETCH. The tests build their own objects and do not
// depend on one another's order.
class TstMarkdown : public QObject {
    Q_OBJECT

private slots:
    // Names are looked up without their colons and may hold more than letters, as "+1" shows. An
    // unknown name gives an empty string. The table size is checked against a lower bound, so
    // added entries do not break the test.
    void emojiTableIsTheGeneratedOne() {
        QVERIFY(EmojiShortcodes::size() > 1500);
        QCOMPARE(EmojiShortcodes::emoji(u"smile"), QString::fromUtf8("😄"));
        QCOMPARE(EmojiShortcodes::emoji(u"+1"), QString::fromUtf8("👍"));
        QCOMPARE(EmojiShortcodes::emoji(u"no_such_emoji"), QString());
    }

    void prepare_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("expected");
        // A break tag is expected to become this character, which starts a new line without ending
        // the paragraph or the table cell it stands in.
        const QString ls(QChar::LineSeparator);
        QTest::newRow("plain") << "I :heart: it :smile:"
                               << "I ❤️ it 😄";
        QTest::newRow("unknown name stays") << "at :nope: ok"
                                            << "at :nope: ok";
        // The colon that ends an unknown name can also begin the next one: ":nope:" fails, its
        // last colon then opens ":smile:", and ":nope" stays in front of the emoji.
        QTest::newRow("unknown then known") << ":nope:smile:"
                                            << ":nope😄";
        QTest::newRow("upper case is no code") << ":Smile:"
                                               << ":Smile:";
        QTest::newRow("code span") << "say `:smile:` or :smile:"
                                   << "say `:smile:` or 😄";
        // A code span ends at a run of backticks as long as the one that opened it. The single
        // backtick inside does not close the double one, so the first short code is still code and
        // the second is prose.
        QTest::newRow("double backtick span") << "``a ` :smile:`` :tada:"
                                              << "``a ` :smile:`` 🎉";
        // With no closing backtick there is no code span, so the text after it is prose and its
        // short code is replaced.
        QTest::newRow("unmatched backtick") << "a ` :smile:"
                                            << "a ` 😄";
        QTest::newRow("fenced block") << "```\n:smile:\n```\n:smile:"
                                      << "```\n:smile:\n```\n😄";
        QTest::newRow("tilde fence with blank line") << "~~~md\n:smile:\n\n:tada:\n~~~\nend :tada:"
                                                     << "~~~md\n:smile:\n\n:tada:\n~~~\nend 🎉";
        QTest::newRow("indented code") << "text\n\n    :smile:\n\n:smile:"
                                       << "text\n\n    :smile:\n\n😄";
        // Here the same four spaces do not make code. The content of "- a" starts at column 2, so
        // the line is a second paragraph of the item indented by two more, and six spaces would be
        // needed for code.
        QTest::newRow("list continuation is prose") << "- a\n\n    :smile:"
                                                    << "- a\n\n    😄";
        QTest::newRow("table cell") << "| a | b |\n|---|---|\n| :smile: | `:x:` |"
                                    << "| a | b |\n|---|---|\n| 😄 | `:x:` |";
        QTest::newRow("line break tags") << "a<br>b<BR/>c<br />d <b>e</b>"
                                         << "a" + ls + "b" + ls + "c" + ls + "d <b>e</b>";
        // A real newline would end the table row, so the break inside a cell has to be a line
        // separator.
        QTest::newRow("line break in a cell") << "| x<br>y |\n|---|"
                                              << "| x" + ls + "y |\n|---|";
        QTest::newRow("line break tag in code") << "`a<br>b`\n```\n<br>\n```"
                                                << "`a<br>b`\n```\n<br>\n```";
        QTest::newRow("image") << "see ![a *b*](http://h/i.png \"t\") :smile:"
                               << "see [a *b*](http://h/i.png \"t\") 😄";
        // Without alt text the address becomes the link text. Its punctuation is escaped so that
        // the import reads it literally, with no emphasis from the underscore and no second link
        // made from the address.
        QTest::newRow("image without alt text") << "![](<http://h/i_1.png>)"
                                                << "[http\\:\\/\\/h\\/i\\_1\\.png](<http://h/i_1.png>)";
        // A link cannot hold another link, so the image gives up its own address and its alt text
        // joins the text of the outer link.
        QTest::newRow("image in a link") << "[![logo](http://h/l.png) Bank](https://b)"
                                         << "[logo Bank](https://b)";
        QTest::newRow("reference image") << "![a][r] ![b]"
                                         << "[a][r] [b]";
        // These stay as they are: an escaped exclamation mark, an image inside a code span, an
        // exclamation mark apart from its bracket, and a bracket that is not closed.
        QTest::newRow("escaped, code and no image") << "\\![a](x) `![b](y)` ! [c] ![d"
                                                    << "\\![a](x) `![b](y)` ! [c] ![d";
    }
    void prepare() {
        QFETCH(QString, markdown);
        QFETCH(QString, expected);
        QCOMPARE(prepareMarkdown(markdown), expected);
    }

    void blocks_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("kinds");
        // A block ends before its last newline, and the blank lines between blocks belong to
        // neither: the newline after "three" is left out, while the one inside "one\ntwo" is kept.
        QTest::newRow("paragraphs") << "one\ntwo\n\n\nthree\n"
                                    << QStringList{"one\ntwo", "three"}
                                    << QList<int>{int(Kind::Prose), int(Kind::Prose)};
        QTest::newRow("fence keeps its blank lines")
            << "intro\n\n```\na\n\nb\n```\n\nafter" << QStringList{"intro", "```\na\n\nb\n```", "after"}
            << QList<int>{int(Kind::Prose), int(Kind::FencedCode), int(Kind::Prose)};
        QTest::newRow("fence at the margin interrupts a paragraph")
            << "intro:\n```py\nx = 1\n```\nafter" << QStringList{"intro:", "```py\nx = 1\n```", "after"}
            << QList<int>{int(Kind::Prose), int(Kind::FencedCode), int(Kind::Prose)};
        // The indented fence belongs to the item above it, unlike the one at the margin in the row
        // before, so the list goes on to "- b" as one block.
        QTest::newRow("fence inside a list item stays in it")
            << "- a\n  ```\n  code\n  ```\n- b" << QStringList{"- a\n  ```\n  code\n  ```\n- b"}
            << QList<int>{int(Kind::List)};
        QTest::newRow("loose list stays one block")
            << "1. a\n\n2. b\n\n   more b\n\nend" << QStringList{"1. a\n\n2. b\n\n   more b", "end"}
            << QList<int>{int(Kind::List), int(Kind::Prose)};
        QTest::newRow("table") << "| a |\n|---|\n| 1 |\n\nx" << QStringList{"| a |\n|---|\n| 1 |", "x"}
                               << QList<int>{int(Kind::Table), int(Kind::Prose)};
        QTest::newRow("pipe without a delimiter row is prose")
            << "a | b\nc | d" << QStringList{"a | b\nc | d"} << QList<int>{int(Kind::Prose)};
        // The block of indented code starts at the beginning of its line. Its four leading spaces
        // are part of the range, as the kind depends on them.
        QTest::newRow("quote and indented code")
            << "> q\n> r\n\n    code" << QStringList{"> q\n> r", "    code"}
            << QList<int>{int(Kind::Quote), int(Kind::IndentedCode)};
        // Until a closing fence arrives, everything after the opening one is code, including text
        // behind a blank line. Text that is still growing passes through this state.
        QTest::newRow("open fence runs to the end")
            << "```\ncode\n\nmore" << QStringList{"```\ncode\n\nmore"} << QList<int>{int(Kind::FencedCode)};
        QTest::newRow("empty") << "" << QStringList{} << QList<int>{};
    }
    void blocks() {
        QFETCH(QString, markdown);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, kinds);
        const QList<MarkdownBlock> blocks = splitMarkdownBlocks(markdown);
        QCOMPARE(texts(markdown, blocks), expected);
        QList<int> actual;
        for (const MarkdownBlock &b : blocks)
            actual << int(b.kind);
        QCOMPARE(actual, kinds);
    }

    // The counts are lower bounds. For 20000 characters, 5 pieces means 4000 characters or fewer
    // on average, and the 20 asked of the table means about 1000.
    void longBlocksShowAsTheyWould_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("minPieces");
        QTest::newRow("paragraph") << longParagraph(20000) << 5;
        QTest::newRow("numbered list") << longList(20000) << 5;
        QTest::newRow("nested bullets") << longBullets(20000) << 5;
        QTest::newRow("table") << longTable(20000) << 20;
        QTest::newRow("code") << longCode(20000) << 5;
        QTest::newRow("quote") << "> " + longParagraph(9000) << 2;
    }
    // A long block is cut into pieces no longer than the limit, and the pieces together show
    // what the block shows in one piece: the same text, lists numbered on, one table header, all
    // code still code.
    void longBlocksShowAsTheyWould() {
        QFETCH(QString, markdown);
        QFETCH(int, minPieces);
        MarkdownPieces pieces;
        pieces.update(markdown);
        const QList<MarkdownPiece> &all = pieces.pieces();
        QVERIFY2(all.size() >= minPieces, qPrintable(QString::number(all.size())));
        QString joined;
        int nextNumber = 1;
        int columns = -1;
        for (const MarkdownPiece &piece : all) {
            // A cut at a space inside a paragraph leaves that space out of both documents, so it
            // is put back here. Other joins stand for a new line, and None adds nothing. The first
            // piece has no text before it and gets no newline.
            if (piece.join == MarkdownPiece::Join::Space)
                joined += u' ';
            else if (piece.join != MarkdownPiece::Join::None && !joined.isEmpty())
                joined += u'\n';
            QCOMPARE(piece.kind, MarkdownPiece::Kind::Markdown);
            // Markdown pieces may exceed the limit by up to 200 characters here; the plain pieces
            // in hugeBlockTurnsPlain get no such allowance.
            QVERIFY(piece.end - piece.start <= MarkdownPieces::kPieceCharsMax + 200);
            // The input is a single block, so just the first piece may be joined as a new block.
            // Pieces are told apart by address, which works because the loop goes over the list
            // itself and not over a copy.
            QCOMPARE(piece.join == MarkdownPiece::Join::Block, &piece == &all.first());
            QTextDocument document;
            build(document, pieces, piece);
            joined += markdownPlainText(&document);
            // A document can begin with hidden blocks, which are skipped to reach the first item a
            // reader sees.
            QTextBlock firstItem = document.begin();
            while (firstItem.isValid() && !firstItem.isVisible())
                firstItem = firstItem.next();
            if (QTextList *list = firstItem.textList();
                list && list->format().style() == QTextListFormat::ListDecimal) {
                QCOMPARE(list->itemText(firstItem), QStringLiteral("%1.").arg(nextNumber));
                // itemNumber counts from 0, so a list whose last item shows "10." gives 9 and the
                // next piece has to begin at 11. For later pieces this adds up only if the earlier
                // items are in their list too, which is where the hidden blocks come in.
                nextNumber = list->itemNumber(list->item(list->count() - 1)) + 2;
            }
            if (QTextTable *table = firstTable(document)) {
                // The first table is compared with itself because columns is still -1; later ones
                // must have as many columns as the one before.
                QCOMPARE(table->columns(), columns < 0 ? table->columns() : columns);
                columns = table->columns();
                // The header cell "Day" has to stand at the top of the first piece and must be
                // missing from the others, or the joined text would repeat it.
                QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text() == u"Day",
                         &piece == &all.first());
            }
            // This has to hold in the pieces cut from the middle as well, whose text in the block
            // has no fence line of its own nearby.
            if (markdown.startsWith(u"```")) {
                for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
                    QVERIFY(b.blockFormat().hasProperty(QTextFormat::BlockCodeLanguage));
            }
        }
        // Trimmed, non-empty lines are compared first, so a failure shows the text that differs.
        // The count below then rules out stray blank lines: n lines joined by single newlines
        // contain n - 1 of them.
        QCOMPARE(lines(joined), lines(plainOf(markdown)));
        QCOMPARE(joined.count(u'\n'), lines(plainOf(markdown)).size() - 1);
    }

    // Growing the text a little at a time gives the pieces of the whole text, and each change
    // redoes only the last piece or the pieces after it.
    void growingTextTouchesOnlyTheEnd() {
        // Holds small blocks of several kinds and then long ones that need more than one piece, so
        // the growing end passes both over borders between blocks and over cuts inside them.
        const QString whole =
            QStringLiteral("# Title :tada:\n\nFirst paragraph with `code`.\n\n- one\n- two\n\n  "
                           "continued\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```cpp\nint x;\n\n"
                           "int y;\n```\n\nLast :smile:\n\n") +
            longParagraph(9000) + "\n\n" + longList(9000) + "\n\n" + longTable(5000) + "\n\n" +
            longCode(6000);
        MarkdownPieces direct;
        direct.update(whole);
        // Step 1 stops inside every marker, such as after two of the three backticks of a fence,
        // while the larger steps jump over such states.
        for (const int step : {1, 7, 40, 333}) {
            MarkdownPieces growing;
            // The bound makes the last round see the whole text. With 10 characters and step 7,
            // end is 7 and then 14, which min brings down to 10; 21 ends the loop.
            for (qsizetype end = step; end < whole.size() + step; end += step) {
                const qsizetype before = growing.pieces().size();
                const qsizetype first = growing.update(whole.first(std::min(end, whole.size())));
                // before - 1 is the index of the old last piece, so anything lower would mean that
                // a finished piece was redone. With no pieces yet the bound is -1 and any result
                // passes.
                QVERIFY2(first >= before - 1, qPrintable(QStringLiteral("step %1 at %2").arg(step).arg(end)));
            }
            QCOMPARE(growing.pieces(), direct.pieces());
        }
    }

    // A block past the plain limit turns into plain pieces once, then grows at its end again.
    void hugeBlockTurnsPlain() {
        const QString huge = longParagraph(MarkdownPieces::kPlainLimit + 20000);
        const QString text = QStringLiteral("Intro.\n\n") + huge;
        MarkdownPieces pieces;
        qsizetype turned = -1;
        for (qsizetype end = 1000; end < text.size() + 1000; end += 1000) {
            const qsizetype before = pieces.pieces().size();
            const qsizetype first = pieces.update(text.first(std::min(end, text.size())));
            // An index before the last piece shows that finished pieces were redone, which is
            // allowed for the one switch from Markdown to plain pieces.
            if (first < before - 1) {
                QCOMPARE(turned, -1); // once only
                turned = end;
                QCOMPARE(first, 1); // the whole block, not the intro
            }
        }
        // The switch must not come before the limit has been passed. turned stays -1 if it did not
        // happen, which fails here too.
        QVERIFY(turned > MarkdownPieces::kPlainLimit);
        const QList<MarkdownPiece> &all = pieces.pieces();
        QCOMPARE(all.first().kind, MarkdownPiece::Kind::Markdown);
        QString joined;
        // Piece 0 is the intro, which keeps its Markdown kind; the pieces of the huge block follow
        // from index 1.
        for (qsizetype i = 1; i < all.size(); ++i) {
            QCOMPARE(all[i].kind, MarkdownPiece::Kind::Plain);
            QVERIFY(all[i].end - all[i].start <= MarkdownPieces::kPieceCharsMax);
            joined += pieces.source(all[i]);
        }
        QCOMPARE(joined, huge); // cut only at spaces the pieces keep
    }

    // A text that is replaced rather than grown is cut afresh.
    void replacedText() {
        MarkdownPieces pieces;
        // The result is the first piece to redo. It is 0 for the first text and again for "x",
        // which does not continue the old text, and the three old pieces give way to one.
        QCOMPARE(pieces.update("a\n\nb\n\nc"), 0);
        QCOMPARE(pieces.pieces().size(), 3);
        QCOMPARE(pieces.update("x"), 0);
        QCOMPARE(pieces.pieces().size(), 1);
        QCOMPARE(pieces.source(pieces.pieces().first()), "x");
    }

    // An image shows as its alt text (or address) linking to it, and the document never asks
    // for anything, laid out or not.
    void imagesAreLinksNeverLoaded() {
        // The reference definition in the first line shows no text, and the rest is a single
        // paragraph. That is why one piece and the first block of the document are enough below.
        const QString markdown =
            QStringLiteral("[r]: http://127.0.0.1:9/r.png\n"
                           "See ![chart](http://127.0.0.1:9/c.png) and "
                           "[![**logo**](http://127.0.0.1:9/l.png)](https://bank.example), "
                           "![](http://127.0.0.1:9/e.png \"title\"), ![ref][r] "
                           "<img src=\"http://127.0.0.1:9/h.png\"> `![code](x)` end");
        MarkdownPieces pieces;
        pieces.update(markdown);
        CountingDocument document;
        build(document, pieces, pieces.pieces().first());
        QCOMPARE(pieces.pieces().size(), 1);
        document.setTextWidth(300);
        // Asking for the size forces the layout to run, which is when a document would request the
        // images it has to draw.
        QVERIFY(document.size().height() > 0);
        QCOMPARE(document.toPlainText(), "See chart and logo, http://127.0.0.1:9/e.png, ref "
                                         "<img src=\"http://127.0.0.1:9/h.png\"> ![code](x) end");
        // Maps the text of each link to its target. The linked logo has to lead to the address of
        // the outer link, and the image without alt text has its own address as text.
        QMap<QString, QString> links;
        for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QVERIFY(!format.isImageFormat());
            if (format.isAnchor())
                links.insert(it.fragment().text(), format.anchorHref());
        }
        QCOMPARE(links.value("chart"), "http://127.0.0.1:9/c.png");
        QCOMPARE(links.value("logo"), "https://bank.example");
        QCOMPARE(links.value("http://127.0.0.1:9/e.png"), "http://127.0.0.1:9/e.png");
        QCOMPARE(links.value("ref"), "http://127.0.0.1:9/r.png");
        QCOMPARE(document.loads, 0);
    }

    // The second row needs a table long enough for a third piece, and the test checks that the
    // piece exists before it takes it.
    void tableRules_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("piece");
        QTest::newRow("whole table") << "| a | bb |\n|---|:-:|\n| 1 | two  \nlines |\n| **3** | 4 |" << 0;
        QTest::newRow("a later piece of a long one") << longTable(3000) << 2;
    }
    // A table has no borders of its own; its rules (drawn by the view) run above every row and
    // under the last, left of every column and right of the last, and every cell's text lies
    // between them.
    void tableRules() {
        QFETCH(QString, markdown);
        QFETCH(int, piece);
        MarkdownPieces pieces;
        pieces.update(markdown);
        QVERIFY(pieces.pieces().size() > piece);
        const MarkdownPiece &shown = pieces.pieces().at(piece);
        QTextDocument document;
        // The views passed to the width function point into this string, so it has to outlive that
        // call.
        const QString text = pieces.text();
        // A piece with a sample range gets its column widths measured from that part of the text,
        // not from its own rows. An empty range gives no widths and leaves the columns to the
        // layout. The 400 has to match the text width set below.
        const QList<qreal> widths =
            shown.sampleEnd > shown.sampleStart
                ? markdownTableColumnWidths(QStringView(text).sliced(shown.sampleStart,
                                                                     shown.sampleEnd - shown.sampleStart),
                                            document.defaultFont(), 400)
                : QList<qreal>();
        fillMarkdownPiece(&document, shown, pieces.source(shown), widths);
        document.setTextWidth(400);
        QTextTable *table = firstTable(document);
        QVERIFY(table);
        QCOMPARE(table->format().border(), 0);
        QList<qreal> ys, xs;
        for (const QRectF &rule : markdownTableRules(&document)) {
            // The rules come as thin rectangles in one list. A height of exactly 1 marks a
            // horizontal rule, and the rest are taken as vertical.
            if (rule.height() == 1)
                ys << rule.top();
            else
                xs << rule.left();
        }
        QCOMPARE(ys.size(), table->rows() + 1);
        QCOMPARE(xs.size(), table->columns() + 1);
        QVERIFY(std::is_sorted(ys.cbegin(), ys.cend()) && std::is_sorted(xs.cbegin(), xs.cend()));
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                const QRectF content =
                    document.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block());
                // The bottom may reach 1 past the top of the next rule, which is the thickness of
                // the rule. Sideways only the left edge of the text is held between the two rules.
                QVERIFY2(content.top() >= ys[row] && content.bottom() <= ys[row + 1] + 1 &&
                             content.left() >= xs[column] && content.left() < xs[column + 1],
                         qPrintable(QStringLiteral("cell %1, %2").arg(row).arg(column)));
            }
        }
        // Each column takes its measured width plus 8. Widths of 40 and 60 must therefore give 48
        // + 68 = 116 from the left edge of the first rule to the right edge of the last. Without
        // given widths there is nothing to compare with.
        if (!widths.isEmpty())
            QCOMPARE(xs.last() + 1 - xs.first(), [&] { // the last rule lies inside the right edge
                qreal total = 0;
                for (const qreal w : widths)
                    total += w + 8;
                return total;
            }());
    }

    void emojiAreImages_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("images");
        // Three images are expected from four short codes, because the one in the code span stays
        // text.
        QTest::newRow("paragraph") << "I :smile::smile: and **:tada:** `:smile:`" << "I 😄😄 and 🎉 :smile:" << 3;
        QTest::newRow("heading") << "# Big :tada:" << "Big 🎉" << 1;
        QTest::newRow("link text") << "[go :heart:](https://b.example)" << "go ❤️" << 1;
        QTest::newRow("table cell") << "| a :smile: |\n|---|\n| :tada: |" << "a 😄\n🎉" << 2;
    }
    // A short code's emoji is an image made in memory: the document never loads anything for it,
    // every image has its size, and the plain text (copy, screen readers) reads the emoji.
    void emojiAreImages() {
        QFETCH(QString, markdown);
        QFETCH(QString, plain);
        QFETCH(int, images);
        MarkdownPieces pieces;
        pieces.update(markdown);
        CountingDocument document;
        build(document, pieces, pieces.pieces().first());
        document.setTextWidth(300);
        QVERIFY(document.size().height() > 0);
        int found = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                // An image takes one character, and neighbouring images of the same format share a
                // fragment. The two smileys side by side can be one fragment of length 2, so
                // lengths are added up instead of fragments.
                found += it.fragment().length();
                QVERIFY(format.toImageFormat().width() > 0 && format.toImageFormat().height() > 0);
                // The lookup goes through the counting document, so an image that was not
                // registered would come back null and also raise loads.
                const QVariant image =
                    document.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
                QVERIFY(!image.value<QImage>().isNull());
            }
        }
        QCOMPARE(found, images);
        QCOMPARE(markdownPlainText(&document), plain);
        QCOMPARE(document.loads, 0);
    }

    void patchedLikeFresh_data() {
        QTest::addColumn<QString>("markdown");
        // Whether some steps only add to the last block, without importing again.
        QTest::addColumn<bool>("grows");
        QTest::newRow("paragraph") << longParagraph(5000) << true;
        QTest::newRow("ordered list, going on in a second piece") << longList(3000) << true;
        QTest::newRow("nested bullets") << longBullets(3000) << true;
        QTest::newRow("ordered list nested in bullets")
            << "- fruit\n  1. apple\n  2. pear\n- nuts\n  1. hazel\n     more on hazel\n  2. pecan\n" << false;
        QTest::newRow("item going on onto a new line")
            << "1. first line\ngoes on\n2. second\n   indented more\n" << false;
        QTest::newRow("emoji") << "Hi :smile: there :tada::tada: and `:smile:`\n\n- **:heart:** b\n- :+1:\n" << false;
        QTest::newRow("code fence") << longCode(3000) << true;
        QTest::newRow("code with tabs and blank lines")
            << "```c\nint f() {\n\tint a;\n  \tb\tc;  \n\n   \n\t\n  x\n}\n\n\n" + longCode(300) << true;
        QTest::newRow("indented fence")
            << "  ~~~\n    two deeper\n  level\n one less\n\tby a tab\n  \t\tby more\n~~~\nafter" << true;
        // Two backticks, or two followed by a tilde, do not close a fence of three. The second
        // fence has four, so the three backticks and the tildes inside it are code.
        QTest::newRow("fence closed by a later chunk")
            << "```\na\nb ``\n``~\n  ``\n```\nafter *it* :smile:\n\n````\nc\n```\n~~~\nd\n````\n" << true;
        QTest::newRow("short codes, tags, entities and marks in code")
            << "```md\n:smile: <br> a<br/>b &amp; &#42; \\* *em* [l](u) http://x.example\n```\n:smile: `<br>`\n" << true;
        // The emoji lies outside the basic plane and takes two QChars. The text is short enough
        // for step 1, so some chunks end between its two halves.
        QTest::newRow("emoji cut between chunks")
            << "```\n" + repeated(400, [](int i) { return QStringLiteral("x%1 \U0001F600 y\u00e9\n").arg(i); }) << true;
        // Later characters can turn a shown word into a link, so adding to the end may also change
        // the format of what is already there.
        QTest::newRow("words, spaces and autolinks")
            << "Some words  with   spaces then www.example.com/path and more words, a@b.example then "
               "http://x.example/y end\nnext line www.x.example\ntail   \n" << true;
        QTest::newRow("marks around words")
            << "_foo_bar *a* b **c d** e\\*f g &amp h &amp; i `j k` l [m n](o) p ~~q r~~ s *t u\n" << true;
        // A line of dashes or equals signs makes a heading of the paragraph above it, so the new
        // text changes a block that was already shown.
        QTest::newRow("hard break, setext lines, definitions")
            << "line one  \nline two\n\nthree\n---\nafter words\n===\n\n[foo]:\n  bar baz\n\n[foo] words\n"
               "\n# Head words #\n" << true;
        // A number can change its meaning as it grows: "- 2." reads as a numbered list inside the
        // bullet until "5 items" makes it ordinary text.
        QTest::newRow("punctuation after words")
            << "Prices rose by 5%, from $2.50 to $3 (a lot). Really? Yes! a/b a-b; end.\n- 2.5 items\n- 2\n"
               "  3) deeper\n> 4. quoted\n\n[foo]: /url \"my title\"\n\n[bar]: /u 'x y' z\n\n[foo] and (t)\n" << true;
        QTest::newRow("list item lazy lines and quotes")
            << "- item one\nlazy more words\n  - nested item\n    four deep words\n1 two\n\n> quoted words\n> more *w* x\n"
            << true;
        QTest::newRow("heading out of a paragraph") << "Title :tada:\n===\n\nSub\n---\n\n## Head *em*\n" << false;
        QTest::newRow("quote and rule") << "> quoted **bold**\n> more\n\n---\n\nafter\n" << false;
        QTest::newRow("table") << longTable(1500) << false;
        QTest::newRow("many small blocks")
            << repeated(3000, [](int i) { return QStringLiteral("## H%1\n\nText *%1*.\n\n- a\n- b\n\n").arg(i); })
            << false;
    }
    // A piece that grows chunk by chunk, its document grown or patched each time, ends up as a
    // document filled afresh from it would be at every step; a piece that grew at its end
    // changes its last blocks only.
    void patchedLikeFresh() {
        QFETCH(QString, markdown);
        QFETCH(bool, grows);
        int grown = 0;
        for (const int step : {1, 5, 97}) {
            // Each step fills at least one fresh document for comparison, so single-character
            // steps are kept for texts of up to 1000 characters.
            if (step == 1 && markdown.size() > 1000)
                continue;
            MarkdownPieces pieces;
            // A QTextDocument can be neither copied nor moved, so the vector holds pointers. shown
            // and sources run in step: sources[i] has to be the text that shown[i] displays,
            // because growing compares it with the new source.
            std::vector<std::unique_ptr<QTextDocument>> shown;
            QStringList sources; // what each shown document was filled from
            for (qsizetype end = step; end < markdown.size() + step; end += step) {
                const qsizetype first = pieces.update(markdown.first(std::min(end, markdown.size())));
                // Pieces before first are unchanged, so their documents are left alone.
                for (qsizetype i = first; i < pieces.pieces().size(); ++i) {
                    const MarkdownPiece &piece = pieces.pieces().at(i);
                    const QString source = pieces.source(piece);
                    QTextDocument fresh;
                    build(fresh, pieces, piece);
                    if (i >= qsizetype(shown.size())) {
                        shown.push_back(std::make_unique<QTextDocument>());
                        shown.back()->setTextWidth(300);
                        build(*shown.back(), pieces, piece);
                        sources << source;
                        continue;
                    }
                    QTextDocument &patched = *shown[i];
                    const int before = patched.blockCount();
                    // The cheap way is tried first. When it declines, the document is patched to
                    // match the fresh one, and when that is refused with a negative result it is
                    // cleared and filled again.
                    if (growMarkdownPiece(&patched, piece, sources[i], source)) {
                        ++grown;
                    } else {
                        // This has to be worked out before the patch, which changes the text being
                        // compared.
                        const bool grew = fresh.toPlainText().startsWith(patched.toPlainText());
                        const int changed = patchMarkdownDocument(&patched, fresh);
                        if (changed < 0) {
                            patched.clear();
                            build(patched, pieces, piece);
                        } else if (grew) {
                            // before was taken ahead of the change, so before - 1 is the index of
                            // the old last block. When text was merely added, no block above that
                            // one may have been touched.
                            QVERIFY2(changed >= before - 1, qPrintable(QStringLiteral("at %1").arg(end)));
                        }
                    }
                    sources[i] = source;
                    const QString differs = difference(patched, fresh);
                    QVERIFY2(differs.isEmpty(),
                             qPrintable(QStringLiteral("step %1, at %2, piece %3: ").arg(step).arg(end).arg(i) +
                                        differs));
                }
            }
        }
        // Without this the test would also pass if each step fell back to patching, since the
        // documents would still be equal.
        if (grows)
            QVERIFY(grown > 0);
    }

    void contentWidth_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("full");
        QTest::newRow("short") << "Short." << false;
        // Two spaces before a newline force a break, so this has three lines and yet none that had
        // to wrap; its width is that of the widest line.
        QTest::newRow("hard line breaks") << "Short  \nlines  \nonly" << false;
        QTest::newRow("wraps") << longParagraph(600) << true;
        QTest::newRow("narrow table") << "| a | b |\n|---|---|\n| 1 | 2 |" << false;
    }
    // A piece is as wide as its widest line, or as wide as allowed once a line had to wrap.
    void contentWidth() {
        QFETCH(QString, markdown);
        QFETCH(bool, full);
        MarkdownPieces pieces;
        pieces.update(markdown);
        QTextDocument document;
        build(document, pieces, pieces.pieces().first());
        // The document has to be laid out at the allowed width before its content is measured
        // against that same width.
        document.setTextWidth(300);
        const qreal width = markdownContentWidth(&document, 300);
        if (full)
            QCOMPARE(width, 300);
        else
            QVERIFY2(width > 0 && width < 200, qPrintable(QString::number(width)));
    }
};

// Creates the application object that fonts and layout need, then runs the tests. The moc output
// is included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstMarkdown)
#include "tst_markdown.moc"
