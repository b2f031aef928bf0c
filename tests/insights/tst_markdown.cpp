#include "assistant/markdown_block_model.h"
#include "assistant/markdown_source.h"

#include <QSignalSpy>
#include <QtTest>

class TstMarkdown : public QObject {
    Q_OBJECT

    static QStringList texts(const QList<MarkdownBlock> &blocks) {
        QStringList out;
        for (const MarkdownBlock &b : blocks)
            out << b.text;
        return out;
    }

private slots:
    void emojiTableIsTheGeneratedOne() {
        QVERIFY(EmojiShortcodes::size() > 1500);
        QCOMPARE(EmojiShortcodes::emoji("smile"), QString::fromUtf8("😄"));
        QCOMPARE(EmojiShortcodes::emoji("+1"), QString::fromUtf8("👍"));
        QCOMPARE(EmojiShortcodes::emoji("no_such_emoji"), QString());
    }

    void shortCodes_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "I :heart: it :smile:"
                               << "I ❤️ it 😄";
        QTest::newRow("unknown name stays") << "at :nope: ok"
                                            << "at :nope: ok";
        QTest::newRow("unknown then known") << ":nope:smile:"
                                            << ":nope😄";
        QTest::newRow("upper case is no code") << ":Smile:"
                                               << ":Smile:";
        QTest::newRow("code span") << "say `:smile:` or :smile:"
                                   << "say `:smile:` or 😄";
        QTest::newRow("double backtick span") << "``a ` :smile:`` :tada:"
                                              << "``a ` :smile:`` 🎉";
        QTest::newRow("unmatched backtick") << "a ` :smile:"
                                            << "a ` 😄";
        QTest::newRow("fenced block") << "```\n:smile:\n```\n:smile:"
                                      << "```\n:smile:\n```\n😄";
        QTest::newRow("tilde fence with blank line") << "~~~md\n:smile:\n\n:tada:\n~~~\nend :tada:"
                                                     << "~~~md\n:smile:\n\n:tada:\n~~~\nend 🎉";
        QTest::newRow("indented code") << "text\n\n    :smile:\n\n:smile:"
                                       << "text\n\n    :smile:\n\n😄";
        QTest::newRow("list continuation is prose") << "- a\n\n    :smile:"
                                                    << "- a\n\n    😄";
        QTest::newRow("table cell") << "| a | b |\n|---|---|\n| :smile: | `:x:` |"
                                    << "| a | b |\n|---|---|\n| 😄 | `:x:` |";
    }
    void shortCodes() {
        QFETCH(QString, markdown);
        QFETCH(QString, expected);
        QCOMPARE(replaceEmojiShortcodes(markdown), expected);
    }

    void blocks_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("paragraphs") << "one\ntwo\n\n\nthree\n" << QStringList{"one\ntwo", "three"};
        QTest::newRow("fence keeps its blank lines")
            << "intro\n\n```\na\n\nb\n```\n\nafter" << QStringList{"intro", "```\na\n\nb\n```", "after"};
        QTest::newRow("loose list stays one block")
            << "1. a\n\n2. b\n\n   more b\n\nend" << QStringList{"1. a\n\n2. b\n\n   more b", "end"};
        QTest::newRow("table") << "| a |\n|---|\n| 1 |\n\nx" << QStringList{"| a |\n|---|\n| 1 |", "x"};
        QTest::newRow("open fence runs to the end")
            << "```\ncode\n\nmore" << QStringList{"```\ncode\n\nmore"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void blocks() {
        QFETCH(QString, markdown);
        QFETCH(QStringList, expected);
        QCOMPARE(texts(splitMarkdownBlocks(markdown)), expected);
    }

    // Growing the text piece by piece gives the rows of the whole text, and a piece only ever
    // touches the last rows: the earlier ones are neither changed nor rebuilt.
    void growingTextTouchesOnlyTheEnd() {
        const QString whole = QStringLiteral(
            "# Title :tada:\n\nFirst paragraph with `code`.\n\n- one\n- two\n\n  continued\n\n"
            "| a | b |\n|---|---|\n| 1 | 2 |\n\n```cpp\nint x;\n\nint y;\n```\n\nLast :smile:\n");
        MarkdownBlockModel model;
        int earliestTouched = INT_MAX;
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &from) { earliestTouched = std::min(earliestTouched, from.row()); });
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        for (qsizetype end = 1; end <= whole.size(); end += 3) {
            const int rowsBefore = model.rowCount();
            earliestTouched = INT_MAX;
            model.setText(whole.first(std::min(end, whole.size())));
            QVERIFY(earliestTouched >= rowsBefore - 1);
        }
        model.setText(whole);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removals.size(), 0);

        MarkdownBlockModel direct;
        direct.setText(whole);
        QCOMPARE(model.rowCount(), direct.rowCount());
        for (int row = 0; row < direct.rowCount(); ++row)
            QCOMPARE(model.index(row).data(MarkdownBlockModel::MarkdownRole),
                     direct.index(row).data(MarkdownBlockModel::MarkdownRole));
        QCOMPARE(model.rowCount(), 6);
        QVERIFY(model.plainText().startsWith(QString::fromUtf8("Title 🎉\nFirst paragraph with code.")));
    }

    // A text that is replaced rather than grown is split afresh.
    void replacedText() {
        MarkdownBlockModel model;
        model.setText("a\n\nb\n\nc");
        QCOMPARE(model.rowCount(), 3);
        model.setText("x");
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0).data(MarkdownBlockModel::MarkdownRole).toString(), "x");
    }
};

QTEST_MAIN(TstMarkdown)
#include "tst_markdown.moc"
