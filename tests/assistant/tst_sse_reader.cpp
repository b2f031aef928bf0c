/*
 * Tests the two stages that turn the bytes of a streamed reply into chunks of text. SseReader cuts
 * the bytes into events, and GeminiStreamParser reads the data of each event as a chunk, a failure
 * or nothing. The reader runs over pairs of files, an .sse body and a .json list of the events it
 * must give, with the reads broken at every position. The parser is tested first on single events
 * through parseEvent(), then on whole bodies through feed() and finish(), where a failure or a
 * missing finishReason must show.
 */
#include "assistant/gemini_stream_parser.h"
#include "assistant/sse_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using Events = QList<SseReader::Event>;

namespace {
// QUORVANE_TEST_DATA has to be set before the run; unset, it reads as empty and the path becomes
// "/sse/...", which readFile() then fails to open.
QString dataPath(const QString &name) {
    return qEnvironmentVariable("QUORVANE_TEST_DATA") + QStringLiteral("/sse/") + name;
}

// Stops the whole program when a file cannot be opened, so a missing fixture is never taken for an
// empty one.
QByteArray readFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// Text that does not parse as a JSON array gives no events, which fixtures() rejects before it
// compares anything.
Events expectedEvents(const QString &fixture) {
    Events events;
    const QJsonArray array =
        QJsonDocument::fromJson(readFile(dataPath(fixture + QStringLiteral(".json")))).array();
    for (const QJsonValue &v : array)
        events.append({v[QStringLiteral("type")].toString(), v[QStringLiteral("data")].toString()});
    return events;
}
} // namespace

namespace QTest {
// Lets QCOMPARE print the events that differ. Qt Test frees the returned text with delete[], hence
// the copy made by qstrdup().
template<> char *toString(const SseReader::Event &e) {
    return qstrdup(qPrintable(QStringLiteral("%1: %2").arg(e.type, e.data)));
}
} // namespace QTest

class TstSseReader : public QObject {
    Q_OBJECT
private slots:
    // The row name is also the base name of the two files, so a new fixture needs both of them and
    // an entry here.
    void fixtures_data() {
        QTest::addColumn<QString>("fixture");
        for (const char *name : {"lf", "crlf", "cr", "fields", "service"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // The same events come out however the bytes are split across reads: in two parts at every
    // position (through multi-byte characters and between CR and LF) and one byte at a time.
    void fixtures() {
        QFETCH(QString, fixture);
        const QByteArray bytes = readFile(dataPath(fixture + QStringLiteral(".sse")));
        const Events expected = expectedEvents(fixture);
        QVERIFY(!expected.isEmpty());

        // The upper bound is included, so the first or the last read is empty at the two ends: 5
        // bytes give 6 splits. Each split needs a new reader, because a reader carries unfinished
        // input from one feed() to the next.
        for (qsizetype split = 0; split <= bytes.size(); ++split) {
            SseReader reader;
            Events events = reader.feed(QByteArrayView(bytes).first(split));
            events += reader.feed(QByteArrayView(bytes).sliced(split));
            QCOMPARE(events, expected);
            QVERIFY(!reader.hasPartialEvent());
        }

        SseReader reader;
        Events events;
        // The view points at the loop variable, which changes with the next byte, so the reader
        // must keep its own copy of an unfinished line.
        for (char byte : bytes)
            events += reader.feed(QByteArrayView(&byte, 1));
        QCOMPARE(events, expected);
    }

    void partialEvent_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("partial");
        QTest::newRow("complete") << QByteArray("data: a\n\n") << false;
        QTest::newRow("complete crlf") << QByteArray("data: a\r\n\r\n") << false;
        // The line is complete, but only a blank line ends an event, so its data is still pending.
        QTest::newRow("no blank line") << QByteArray("data: a\n") << true;
        QTest::newRow("unfinished line") << QByteArray("data: a\n\ndata: {\"cand") << true;
        // A comment carries no data, so a body may end right after one without having lost
        // anything.
        QTest::newRow("comment only") << QByteArray(": ping\n") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    // A body that stops here was cut off mid-event.
    void partialEvent() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, partial);
        SseReader reader;
        (void)reader.feed(bytes);
        QCOMPARE(reader.hasPartialEvent(), partial);
    }

    void parseEvent_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("text");      // chunk text when it is a chunk
        QTest::addColumn<QString>("errorCode"); // failure code when it is a failure
        QTest::addColumn<bool>("nothing");      // neither chunk nor failure

        // An empty code marks a row that must succeed; with nothing set, text and code are not
        // looked at.
        const auto row = [](const char *name, const char *data, const char *text, const char *code,
                            bool nothing = false) {
            QTest::newRow(name) << QString::fromUtf8(data) << QString::fromUtf8(text)
                                << QString::fromUtf8(code) << nothing;
        };
        row("text", R"({"candidates":[{"content":{"parts":[{"text":"Hi"}],"role":"model"}}]})", "Hi", "");
        row("parts joined",
            R"({"candidates":[{"content":{"parts":[{"text":"a"},{"text":"b"}],"role":"model"}}]})", "ab", "");
        row("stop",
            R"({"candidates":[{"content":{"parts":[{"text":"end"}],"role":"model"},"finishReason":"STOP"}]})",
            "end", "");
        // An empty list of parts is still a chunk, only with empty text.
        row("no text part", R"({"candidates":[{"content":{"parts":[],"role":"model"}}]})", "", "");
        // Without candidates or an error there is nothing to show and nothing to report, so the
        // result is empty.
        row("usage only", R"({"usageMetadata":{"promptTokenCount":3}})", "", "", true);
        row("blocked prompt", R"({"promptFeedback":{"blockReason":"SAFETY"}})", "", "SAFETY");
        row("safety", R"({"candidates":[{"finishReason":"SAFETY","index":0}]})", "", "SAFETY");
        // The failure wins over the text "x" that comes in the same event.
        row("recitation",
            R"({"candidates":[{"content":{"parts":[{"text":"x"}]},"finishReason":"RECITATION"}]})", "",
            "RECITATION");
        row("error event", R"({"error":{"code":500,"message":"Internal error","status":"INTERNAL"}})", "",
            "INTERNAL");
        row("not json", R"({"candidates":[)", "", "malformed");
        row("not an object", R"([1,2])", "", "malformed");
        row("candidates not a list", R"({"candidates":{"a":1}})", "", "malformed");
    }

    void parseEvent() {
        QFETCH(QString, data);
        QFETCH(QString, text);
        QFETCH(QString, errorCode);
        QFETCH(bool, nothing);
        const auto result = GeminiStreamParser::parseEvent(data);
        QCOMPARE(!result.has_value(), nothing);
        if (nothing)
            return;
        QCOMPARE(result->ok(), errorCode.isEmpty());
        if (result->ok()) {
            QCOMPARE(result->value().text, text);
            // Every row that gives a chunk names this role, so one constant serves them all.
            QCOMPARE(result->value().candidates.first().role, QStringLiteral("model"));
        } else {
            QCOMPARE(result->failure().code, errorCode);
            QVERIFY(!result->failure().message.isEmpty());
        }
    }

    // Chunks before a failure are delivered; nothing after it is read.
    void parserStopsAtFailure() {
        GeminiStreamParser parser;
        const auto out =
            parser.feed("data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"a\"}]}}]}\r\n\r\n"
                        "data: nonsense\r\n\r\n"
                        "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"b\"}]}}]}\r\n\r\n");
        QCOMPARE(out.chunks.size(), 1);
        QCOMPARE(out.chunks.first().text, QStringLiteral("a"));
        QVERIFY(out.failure);
        QCOMPARE(out.failure->code, QStringLiteral("malformed"));
        // The parser stays stopped: even a new feed() after the failure gives no chunks.
        QVERIFY(parser.feed("data: {\"candidates\":[]}\n\n").chunks.isEmpty());
        // The failure was already handed out by feed(), so finish() does not add a second one for
        // the missing finishReason.
        QVERIFY(!parser.finish());
    }

    // A body that ends without the chunk carrying a finishReason was cut short.
    void parserNeedsFinishReason() {
        const QByteArray text =
            "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"a\"}]}}]}\r\n\r\n";
        const QByteArray last = "data: "
                                "{\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"b\"}]},"
                                "\"finishReason\":\"STOP\"}]}\r\n\r\n";
        GeminiStreamParser cut;
        QCOMPARE(cut.feed(text).chunks.size(), 1);
        // value_or() makes an absent failure compare as an empty code, so the test fails cleanly
        // instead of reading an empty optional. The event itself was complete; what is missing is
        // the finishReason.
        QCOMPARE(cut.finish().value_or(Failure{}).code, QStringLiteral("truncated"));
        GeminiStreamParser complete;
        QCOMPARE(complete.feed(text + last).chunks.size(), 2);
        QVERIFY(!complete.finish());
    }
};

QTEST_GUILESS_MAIN(TstSseReader)
#include "tst_sse_reader.moc"
