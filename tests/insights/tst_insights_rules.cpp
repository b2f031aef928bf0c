/*
 * Checks the rules that choose a hint list from a statement's header, the next offer category, the
 * height of the offer strip and the sentence shown for an assistant failure. Three tests are
 * driven by tables: Qt Test runs the function once for each row that its _data partner adds, and
 * QFETCH reads the columns by name. These and the height test call static functions and share no
 * state. The hint rotation is the exception, as it needs a live HintText and a running event loop.
 */
#include "assistant/conversation_notifier.h"
#include "insights/hint_text.h"
#include "insights/offer_carousel.h"

#include <QSignalSpy>
#include <QtTest>

class TstInsightsRules : public QObject {
    Q_OBJECT

private slots:
    void hintList_data() {
        QTest::addColumn<QVariant>("statement");
        QTest::addColumn<int>("count");
        // An invalid QVariant stands for a missing statement and becomes nullopt in hintList().
        // The base list has 22 hints; a location keyword in the header adds three, which makes 25.
        QTest::newRow("no statement") << QVariant() << 22;
        QTest::newRow("plain header") << QVariant("Date,Description,Amount\n1,a,2") << 22;
        QTest::newRow("CITY column") << QVariant("Date,CITY,Amount\n1,Paris,2") << 25;
        QTest::newRow("keyword inside a name") << QVariant("Date,Tags\n1,x") << 25;
        // The keyword stands in a data row here, so the count stays at 22: only the first line
        // decides.
        QTest::newRow("keyword below the first line") << QVariant("Date,Amount\ncity,2") << 22;
        // Without a line break the whole text counts as the header.
        QTest::newRow("header without a line break") << QVariant("Address") << 25;
    }
    void hintList() {
        QFETCH(QVariant, statement);
        QFETCH(int, count);
        const std::optional<QString> csv =
            statement.isValid() ? std::optional<QString>(statement.toString()) : std::nullopt;
        const QStringList hints = HintText::hintsFor(HintText::statementHeader(csv));
        QCOMPARE(hints.size(), count);
        QCOMPARE(hints.first(), "Help me understand budgeting.");
        // Index 21 is the last base hint in both list sizes, so the location hints are appended
        // from index 22 on and never shift the base ones.
        QCOMPARE(hints.at(21),
                 "Analyze the amount, running balance, date, description, category, counter party "
                 "and counter party type to classify each transaction into a need, want and "
                 "goal. Use the classification to create a budget.");
        if (count == 25)
            QCOMPARE(hints.at(22), "What is the total amount of expenses by location?");
    }

    // The hint turns on its timer from the first hint through the list and back to the first.
    void hintTurnsAndWraps() {
        HintText hint;
        QCOMPARE(hint.text(), "Help me understand budgeting.");
        hint.setInterval(5);
        hint.start();
        QCOMPARE(hint.hints().size(), 22);
        // Connected after start(), so the first hint, already showing, is not recorded. The first
        // recorded turn is to index 1.
        QSignalSpy turns(&hint, &HintText::textChanged);
        QStringList seen;
        connect(&hint, &HintText::textChanged, this, [&] { seen << hint.text(); });
        // More turns than 22 may pass before the condition is checked again, so the comparisons
        // below look at fixed positions and not at the whole of what was seen.
        QTRY_VERIFY_WITH_TIMEOUT(turns.size() >= 22, 5000);
        QCOMPARE(seen.mid(0, 21), hint.hints().mid(1));
        // Turns 1 to 21 show indexes 1 to 21; turn 22, at position 21, is the wrap to index 0.
        QCOMPARE(seen.at(21), "Help me understand budgeting.");
    }

    void nextCategory_data() {
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        const QStringList someDeposits{"checking", "cd", "finder"};
        QTest::newRow("next in a partial list") << someDeposits << "checking"
                                                << "cd";
        QTest::newRow("skips nothing") << someDeposits << "cd"
                                       << "finder";
        QTest::newRow("last changes nothing") << someDeposits << "finder"
                                              << "";
        QTest::newRow("not listed") << someDeposits << "savings"
                                    << "";
        // Taking simply the entry after the first "best" would give "best" again and the carousel
        // would not move on.
        QTest::newRow("repeats ignored") << QStringList{"best", "best", "travel"} << "best"
                                         << "travel";
        QTest::newRow("empty list") << QStringList{} << "best"
                                    << "";
    }
    void nextCategory() {
        QFETCH(QStringList, available);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        // No next category comes back as nullopt, which the tables write as an empty string.
        QCOMPARE(OfferCarousel::nextCategory(available, current).value_or(QString()), expected);
    }

    // The arguments are strip width, window width and device pixel ratio. In the first case the
    // ratio is 1180 / 66, about 17.88, so a strip 1184 wide is about 66.2 high.
    void stripHeight() {
        // Width-to-height ratio (window width - 20) / (65 + device pixel ratio).
        QCOMPARE(OfferCarousel::stripHeight(1184, 1200, 1), 1184.0 * 66 / 1180);
        QCOMPARE(OfferCarousel::stripHeight(704, 720, 2), 704.0 * 67 / 700);
    }

    void failuresInPlainWords_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("words");
        QTest::newRow("429")
            << "RESOURCE_EXHAUSTED" << 429
            << "The assistant is receiving too many requests right now. Wait a moment, then retry.";
        // The code picks the sentence even when the HTTP status is 200, since a reply can start
        // well and still be cut off, blocked or too large.
        QTest::newRow("cut off") << "truncated" << 200
                                 << "The connection was lost before the reply was complete.";
        QTest::newRow("offline") << "network" << 0
                                 << "The assistant could not be reached. Check the internet connection.";
        QTest::newRow("blocked") << "SAFETY" << 200 << "The assistant declined to answer this question.";
        QTest::newRow("prompt blocked")
            << "OTHER" << 200 << "The assistant declined to answer this question.";
        QTest::newRow("redirect")
            << "redirect" << 307
            << "The assistant could not be reached: the service answered with a redirect, "
               "which is not followed.";
        QTest::newRow("reply too large")
            << "too_large" << 200 << "The assistant sent a reply that could not be read.";
        QTest::newRow("insecure address") << "insecure_url" << 0 << "The assistant could not be reached.";
    }
    void failuresInPlainWords() {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QString, words);
        // The whole sentence is compared, so the failure's own message, "detail", must not appear
        // in what the user reads.
        QCOMPARE(ConversationNotifier::failureInPlainWords(Failure{QStringLiteral("detail"), code, status}),
                 words);
    }
};

QTEST_MAIN(TstInsightsRules)
#include "tst_insights_rules.moc"
