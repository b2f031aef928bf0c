#include "assistant/gemini_chat.h"
#include "assistant/gemini_model.h"
#include "local_backend.h"
#include "stream_probe.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>

namespace {
QJsonArray contentsOf(const QJsonObject &logEntry) {
    return logEntry.value(QStringLiteral("body")).toObject().value(QStringLiteral("contents")).toArray();
}

QJsonArray wire(const Conversation &conversation) {
    QJsonArray out;
    for (const ConversationEntry &e : conversation)
        out.append(e.toJson());
    return out;
}

const Conversation kHistory{ConversationEntry::user(QStringLiteral("Remember: my name is Ada.")),
                            ConversationEntry::model(QStringLiteral("Ok, I'll remember that."))};
} // namespace

class TstGeminiClient : public QObject {
    Q_OBJECT
    LocalBackend m_backend;
    QNetworkAccessManager m_network;
    std::unique_ptr<GeminiModel> m_model;

    QList<QJsonObject> streamRequests() const { return m_backend.requests(QStringLiteral("/v1beta/")); }

private slots:
    void initTestCase() {
        QVERIFY(m_backend.start());
        m_model =
            std::make_unique<GeminiModel>(&m_network, m_backend.credentials().geminiKey, m_backend.url());
        m_model->setChunkDeadlineMs(3000);
    }

    void init() {
        QVERIFY(m_backend.reset());
        // These tests are about the wire, so the model the handle starts with still answers here;
        // tst_model_fallback meets it retired, as the service has it today.
        QVERIFY(m_backend.control({{QStringLiteral("geminiRetiredModels"), QJsonArray()}}));
        m_backend.markLog();
    }

    // The call the service expects: the model's streaming address with alt=sse only, the key in
    // its header, and a body of the history plus the new entry and nothing else, whatever the
    // texts hold.
    void requestShape_data() {
        QTest::addColumn<ConversationEntry>("message");
        QTest::newRow("plain") << ConversationEntry::user(QStringLiteral("Hello"));
        QTest::newRow("characters to escape")
            << ConversationEntry::user(QStringLiteral("\"quoted\" C:\\dir\\ \n\r\t\b\f \x01\x1f\x7f "
                                                      "caf\u00e9 \u2028 \U0001F4B0 </script>"));
        QTest::newRow("several parts")
            << ConversationEntry{QStringLiteral("user"), {QStringLiteral("one"), QStringLiteral("two")}};
    }
    void requestShape() {
        QFETCH(const ConversationEntry, message);
        GeminiChat *chat = m_model->startChat(kHistory, this);
        StreamProbe probe(chat->sendMessageStream(message));
        QVERIFY(probe.wait());
        QVERIFY(probe.completed());

        const QList<QJsonObject> requests = streamRequests();
        QCOMPARE(requests.size(), 1);
        const QJsonObject request = requests.first();
        QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(request.value(QStringLiteral("path")).toString(),
                 QStringLiteral("/v1beta/models/gemini-1.5-pro-latest:streamGenerateContent"));
        QCOMPARE(request.value(QStringLiteral("query")).toString(), QStringLiteral("alt=sse"));
        QCOMPARE(request.value(QStringLiteral("headers"))
                     .toObject()
                     .value(QStringLiteral("x-goog-api-key"))
                     .toString(),
                 QStringLiteral("valid"));
        const QJsonObject body = request.value(QStringLiteral("body")).toObject();
        QCOMPARE(body.keys(), QStringList{QStringLiteral("contents")});
        QCOMPARE(contentsOf(request), wire(kHistory + Conversation{message}));
        QVERIFY(!QJsonDocument(request).toJson().contains(m_backend.credentials().geminiKey.toUtf8()));
        delete chat;
    }

    void streamedReply_data() {
        QTest::addColumn<QString>("lineEnding");
        QTest::addColumn<int>("chunks");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("reply");
        const QString reply =
            QStringLiteral("Budgeting means **planning** where each dollar goes. 👋 Start with income.");
        QTest::newRow("crlf, 6 chunks") << QStringLiteral("crlf") << 6 << 20 << reply;
        QTest::newRow("lf, 6 chunks") << QStringLiteral("lf") << 6 << 20 << reply;
        QTest::newRow("crlf, 1 chunk") << QStringLiteral("crlf") << 1 << 20 << reply;
        // Events far larger than one read of the body, sent at once: each is read over several
        // turns, its characters split between reads.
        QTest::newRow("lf, 3 chunks of 600 KB at once")
            << QStringLiteral("lf") << 3 << 0 << QStringLiteral("Spending on groceries rose 👋 ").repeated(60000);
    }

    // The reply arrives in chunks; the chat then holds the message and the whole reply as one entry.
    void streamedReply() {
        QFETCH(QString, lineEnding);
        QFETCH(int, chunks);
        QFETCH(int, delayMs);
        QFETCH(QString, reply);
        QVERIFY(m_backend.control({{QStringLiteral("geminiLineEnding"), lineEnding},
                                   {QStringLiteral("geminiChunks"), chunks},
                                   {QStringLiteral("geminiChunkDelayMs"), delayMs},
                                   {QStringLiteral("geminiReply"), reply}}));
        GeminiChat *chat = m_model->startChat(kHistory, this);
        const ConversationEntry question = ConversationEntry::user(QStringLiteral("What is budgeting?"));
        StreamProbe probe(chat->sendMessageStream(question));
        QVERIFY(probe.wait());
        QVERIFY2(probe.completed(), qPrintable(probe.failure ? probe.failure->message : QString()));
        QCOMPARE(probe.chunks.size(), chunks);
        QCOMPARE(probe.text(), reply);
        const Conversation expected = kHistory + Conversation{question, ConversationEntry::model(reply)};
        QCOMPARE(chat->history(), expected);
        delete chat;
    }

    void failures_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("reply"); // empty: the backend's own
        for (const auto &[mode, status] :
             std::initializer_list<std::pair<const char *, int>>{{"http400", 400},
                                                                 {"http403", 403},
                                                                 {"http429", 429},
                                                                 {"http500", 500},
                                                                 {"http503", 503},
                                                                 {"blocked", 200},
                                                                 {"safety", 200},
                                                                 {"recitation", 200},
                                                                 {"malformed", 200},
                                                                 {"drop", 200},
                                                                 {"stall", 200}})
            QTest::newRow(mode) << QString::fromLatin1(mode) << status << QString();
        // The failure follows a chunk large enough to be parsed on a worker thread: that chunk
        // arrives whole, first.
        const QString large = QStringLiteral("Spending on groceries rose 👋 ").repeated(10000);
        for (const char *mode : {"safety", "malformed", "drop"})
            QTest::newRow(qPrintable(QStringLiteral("%1 after a large chunk").arg(QLatin1String(mode))))
                << QString::fromLatin1(mode) << 200 << large;
    }

    // Every failure ends the stream with a readable error that never holds the key, and leaves
    // the chat's history as it was; the next message goes out on that history.
    void failures() {
        QFETCH(QString, mode);
        QFETCH(int, httpStatus);
        QFETCH(QString, reply);
        QJsonObject control{{QStringLiteral("geminiMode"), mode}, {QStringLiteral("geminiStallMs"), 10000}};
        if (!reply.isEmpty()) {
            control.insert(QStringLiteral("geminiReply"), reply);
            control.insert(QStringLiteral("geminiChunks"), 2);
        }
        QVERIFY(m_backend.control(control));
        GeminiChat *chat = m_model->startChat(kHistory, this);
        StreamProbe failed(chat->sendMessageStream(ConversationEntry::user(QStringLiteral("First"))));
        QVERIFY(failed.wait());
        QVERIFY(failed.failure);
        if (!reply.isEmpty()) {
            QCOMPARE(failed.chunks.size(), 1);
            QVERIFY(failed.chunks.first().size() >= GeminiStream::parseElsewhereChars);
            QVERIFY(reply.startsWith(failed.chunks.first()));
        }
        QVERIFY(!failed.failure->message.isEmpty());
        QVERIFY(!failed.failure->message.contains(m_backend.credentials().geminiKey));
        if (httpStatus != 200)
            QCOMPARE(failed.failure->httpStatus, httpStatus);
        QCOMPARE(chat->history(), kHistory);

        QVERIFY(m_backend.control({{QStringLiteral("geminiMode"), QStringLiteral("normal")}}));
        m_backend.markLog();
        const ConversationEntry second = ConversationEntry::user(QStringLiteral("Second"));
        StreamProbe next(chat->sendMessageStream(second));
        QVERIFY(next.wait());
        QVERIFY(next.completed());
        QCOMPARE(contentsOf(streamRequests().first()), wire(kHistory + Conversation{second}));
        delete chat;
    }

    // A refused key is an error of the stream, and the message does not repeat the key.
    void wrongKey() {
        const QString wrongKey = QStringLiteral("AIzaWrongKey-0123456789");
        GeminiModel model(&m_network, wrongKey, m_backend.url());
        std::unique_ptr<GeminiChat> chat(model.startChat(kHistory));
        StreamProbe probe(chat->sendMessageStream(ConversationEntry::user(QStringLiteral("Hi"))));
        QVERIFY(probe.wait());
        QVERIFY(probe.failure);
        QVERIFY(probe.failure->httpStatus == 400 || probe.failure->httpStatus == 403);
        QVERIFY(!probe.failure->message.contains(wrongKey));
    }

    // Messages sent back to back go out one at a time, in order; each request carries the
    // history including the exchange before it.
    void queuedInOrder() {
        QVERIFY(m_backend.control({{QStringLiteral("geminiChunkDelayMs"), 30}}));
        GeminiChat *chat = m_model->startChat(kHistory, this);
        const ConversationEntry first = ConversationEntry::user(QStringLiteral("One"));
        const ConversationEntry second = ConversationEntry::user(QStringLiteral("Two"));
        StreamProbe one(chat->sendMessageStream(first));
        StreamProbe two(chat->sendMessageStream(second));
        QCOMPARE(chat->pendingCount(), 2);
        QVERIFY(one.wait());
        QCOMPARE(streamRequests().size(), 1); // the second waits for the first to end
        QVERIFY(two.wait());
        QVERIFY(one.completed() && two.completed());

        const QList<QJsonObject> requests = streamRequests();
        QCOMPARE(requests.size(), 2);
        const Conversation afterFirst = kHistory + Conversation{first, ConversationEntry::model(one.text())};
        QCOMPARE(contentsOf(requests.at(0)), wire(kHistory + Conversation{first}));
        QCOMPARE(contentsOf(requests.at(1)), wire(afterFirst + Conversation{second}));
        const Conversation expected = afterFirst + Conversation{second, ConversationEntry::model(two.text())};
        QCOMPARE(chat->history(), expected);
        delete chat;
    }

    // Without a key nothing is sent and the stream fails.
    void missingKey() {
        GeminiModel model(&m_network, QString(), m_backend.url());
        std::unique_ptr<GeminiChat> chat(model.startChat(kHistory));
        StreamProbe probe(chat->sendMessageStream(ConversationEntry::user(QStringLiteral("Hi"))));
        QVERIFY(probe.wait());
        QVERIFY(probe.failure);
        QVERIFY(streamRequests().isEmpty());
    }

    void cleanupTestCase() { m_backend.stop(); }
};

QTEST_GUILESS_MAIN(TstGeminiClient)
#include "tst_gemini_client.moc"
