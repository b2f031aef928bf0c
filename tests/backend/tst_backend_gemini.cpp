// The local backend's Gemini subset over real HTTP: the offline assistant's streamed answer, the
// switches that shape the stream, Google's error bodies, retired models and the model list.
#include "backend_http.h"
#include "local_backend.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

// A model the service offers today.
const QString streamPath = QStringLiteral("/v1beta/models/gemini-2.5-flash:streamGenerateContent?alt=sse");

// For "gemini-2.5-flash" this gives the same text as streamPath. The model goes in without a
// "models/" prefix, because the path already holds it.
QString streamPathOf(const QString &model) {
    return QStringLiteral("/v1beta/models/%1:streamGenerateContent?alt=sse").arg(model);
}

// One turn in the request's JSON form, with a single text part: entry("user", "Hi") becomes
// {"role":"user","parts":[{"text":"Hi"}]}. The role is not checked here, which lets a row of
// errorBodies send the unknown role "assistant".
QJsonObject entry(const QString &role, const QString &text) {
    return {{QStringLiteral("role"), role},
            {QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}}};
}

// A history shaped like the app's priming: instructions, an answer, the statement in a fenced
// block, an answer; then the new message.
QJsonArray conversation(const QString &statement, const QString &message) {
    // Four turns always come before the message, which is why the expected answers built on this
    // say "4 earlier turns". Adding or removing a turn here changes those texts. The indent is put
    // before the statement's first line only; its later lines start at column zero, as the caller
    // wrote them.
    return {entry(QStringLiteral("user"), QStringLiteral("          Instructions.\n          ")),
            entry(QStringLiteral("model"), QStringLiteral("Hi, I'm Quorvane.")),
            entry(QStringLiteral("user"),
                  QStringLiteral("          All the bank transactions are below.\n\n          "
                                 "```csv\n          ") +
                      statement + QStringLiteral("\n          ```\n          ")),
            entry(QStringLiteral("model"), QStringLiteral("I have received your financial information.")),
            entry(QStringLiteral("user"), message)};
}

// Puts the offer in its own fenced block ahead of the question, all inside one user turn. The
// offers passed in are not strict JSON, since their keys and texts have no quotes. The expected
// answers repeat the question alone, without this wrapping or its indents.
QString withOffer(const QString &offer, const QString &question) {
    return QStringLiteral("          ```json\n          ") + offer +
           QStringLiteral(
               "\n          ```\n          This is an offer you can know about.\n\n          Question: ") +
           question + QStringLiteral("\n          ");
}

// Tests send these bytes, and requestLogKeepsTheHistory hashes them again to compare digests. Both
// sides must therefore go through this function: an indented format on one of them would change
// the digest though the JSON stayed equal.
QByteArray body(const QJsonArray &contents) {
    return QJsonDocument(QJsonObject{{QStringLiteral("contents"), contents}}).toJson(QJsonDocument::Compact);
}

// The data lines of a server-sent event stream, one per event.
QList<QByteArray> events(const QByteArray &stream) {
    // Takes a whole body, not one read of it, since a read may end in the middle of a line. CRLF
    // is turned into LF first, so both framings give the same list. The blank lines between events
    // fail the prefix test and drop out, and mid(6) cuts off the six characters of "data: ".
    QList<QByteArray> out;
    QByteArray normalised = stream;
    normalised.replace("\r\n", "\n");
    for (const QByteArray &block : normalised.split('\n')) {
        if (block.startsWith("data: "))
            out << block.mid(6);
    }
    return out;
}

// Follows candidates[0].content.parts[0].text. A missing level gives an undefined value and not a
// crash, so an event without text, or one that is not JSON, yields an empty text. Callers that
// must tell these cases apart have to look at the event itself.
QString chunkText(const QByteArray &event) {
    return QJsonDocument::fromJson(event)
        .object()
        .value(QStringLiteral("candidates"))[0]
        .toObject()
        .value(QStringLiteral("content"))
        .toObject()
        .value(QStringLiteral("parts"))[0]
        .toObject()
        .value(QStringLiteral("text"))
        .toString();
}

// Empty when the event has no reason, which the tests read as "the stream goes on after this
// chunk".
QString finishReason(const QByteArray &event) {
    return QJsonDocument::fromJson(event)
        .object()
        .value(QStringLiteral("candidates"))[0]
        .toObject()
        .value(QStringLiteral("finishReason"))
        .toString();
}

} // namespace

// Runs one backend for the whole class and talks to it over HTTP. Qt Test calls the private slots
// in the order they are declared, with each _data slot supplying the rows of the test it is named
// after. A test usually sets switches with control(), sends a request, then splits the body with
// events() and reads the pieces with chunkText() and finishReason(). The ask() helper stays
// outside the slots section so that it is not run as a test.
class TestBackendGemini : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The base URL is read only once the backend has started. If the start fails, QVERIFY
        // leaves this function and Qt Test runs none of the tests, so they never meet an empty
        // m_http.
        QVERIFY(m_backend.start());
        m_http = std::make_unique<BackendHttp>(m_backend.url());
    }
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts from a reset backend and sets only the switches it needs.
    void init() { QVERIFY(m_backend.reset()); }

    void streamsTheOfflineAnswer();
    void offlineAnswer_data();
    void offlineAnswer();
    void fixedReplyWithLfFraming();
    void errorBodies_data();
    void errorBodies();
    void streamFailures_data();
    void streamFailures();
    void dropEndsWithoutTheLastChunk();
    void stallHoldsTheStream();
    void requestLogKeepsTheHistory();
    void retiredModels_data();
    void retiredModels();
    void listsModelsPageByPage_data();
    void listsModelsPageByPage();
    void listingNeedsTheKey_data();
    void listingNeedsTheKey();
    void listingSwitches();

private:
    // Sends a streaming request to the model in streamPath. The key "valid" is a placeholder that
    // is swapped for the backend's real key, an empty key leaves the header out, and any other
    // value is sent as it stands. The returned body is filled even when onChunk watches the reads.
    HttpResult ask(const QJsonArray &contents, const std::function<void(const QByteArray &)> &onChunk = {},
                   const QByteArray &key = "valid") {
        Headers headers{{"Content-Type", "application/json"}};
        if (!key.isEmpty())
            headers.append(
                {"x-goog-api-key", key == "valid" ? m_backend.credentials().geminiKey.toUtf8() : key});
        return m_http->send("POST", streamPath, headers, body(contents), onChunk);
    }

    // Declared before m_http, so it is destroyed after it: the client goes first, then the backend
    // it talks to.
    LocalBackend m_backend;
    std::unique_ptr<BackendHttp> m_http;
};

void TestBackendGemini::streamsTheOfflineAnswer() {
    // The pause between chunks gives the client time to read them apart, and the count of 4 fixes
    // the number of events checked below.
    QVERIFY(
        m_backend.control({{QStringLiteral("geminiChunkDelayMs"), 60}, {QStringLiteral("geminiChunks"), 4}}));
    // Counts reads, not events. One read may hold several events, so the check below asks for at
    // least 2 and not for exactly 4.
    int arrivals = 0;
    // The comma inside "Shop, Inc" is quoted, so that row still has three columns. With the header
    // line set aside, the statement has 2 rows.
    const HttpResult r =
        ask(conversation(QStringLiteral("Date,Description,Amount\n12/24/2024,Amazon,42\n"
                                        "12/25/2024,\"Shop, Inc\",10.5"),
                         withOffer(QStringLiteral("{id: 7, bankName: Harborline Bank, offerName: "
                                                  "High-Yield Savings, website: https://x.example}"),
                                   QStringLiteral("What is my total spending?"))),
            [&arrivals](const QByteArray &) { ++arrivals; });
    QCOMPARE(r.status, 200);
    QVERIFY(r.networkError.isEmpty());
    QCOMPARE(r.header("Content-Type"), QByteArray("text/event-stream"));
    // The real service frames events with CRLF.
    QVERIFY(r.body.endsWith("}\r\n\r\n"));
    const QList<QByteArray> chunks = events(r.body);
    QCOMPARE(chunks.size(), 4);
    QVERIFY2(arrivals >= 2, "the reply arrives in parts, not in one read");
    QString text;
    // Only the last event may carry a finish reason. With 4 chunks, i = 0 to 2 must give an empty
    // text and i = 3, where i + 1 equals the size, must give STOP.
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        const QJsonObject event = QJsonDocument::fromJson(chunks[i]).object();
        QCOMPARE(
            event.value(QStringLiteral("candidates"))[0][QStringLiteral("content")][QStringLiteral("role")]
                .toString(),
            QStringLiteral("model"));
        QVERIFY(event.value(QStringLiteral("usageMetadata"))[QStringLiteral("totalTokenCount")].toInt() > 0);
        QCOMPARE(finishReason(chunks[i]), i + 1 == chunks.size() ? QStringLiteral("STOP") : QString());
        text += chunkText(chunks[i]);
    }
    // The pieces are joined before comparing, so the check does not depend on where the answer was
    // cut. The offer is named by its offerName, not by its bankName.
    QCOMPARE(text,
             QStringLiteral("(Offline assistant) I received 4 earlier turns. Your statement has 2 rows and 3 "
                            "columns (header: Date, Description, Amount). You asked: \"What is my total "
                            "spending?\". An offer was attached: High-Yield Savings."));
}

void TestBackendGemini::offlineAnswer_data() {
    QTest::addColumn<QJsonArray>("contents");
    QTest::addColumn<QString>("expected");
    // A single entry is the message itself, so no earlier turns are counted. A greeting as the
    // message brings the longer introduction in front of the usual summary.
    QTest::newRow("greeting without history")
        << QJsonArray{entry(QStringLiteral("user"), QStringLiteral("Hi"))}
        << QStringLiteral(
               "(Offline assistant) Hello! I'm Quorvane, your personal finance assistant (offline). I can't "
               "reach the online assistant, so I can only tell you what I received. I received 0 earlier "
               "turns. No statement was shared with me. You asked: \"Hi\".");
    // The statement block is there but holds only the word null, which must count as no statement
    // and not as a header with zero rows.
    QTest::newRow("profile without a statement")
        << conversation(QStringLiteral("null"), QStringLiteral("How much did I spend?"))
        << QStringLiteral(
               "(Offline assistant) I received 4 earlier turns. No statement was shared with me. You asked: "
               "\"How much did I spend?\".");
    // The statement spans five lines of text, but the break between "two" and "lines" is inside
    // quotes and does not end a row: a header and 3 rows remain. The offer here carries name in
    // place of offerName, and its values include colons and bracketed lists that must not confuse
    // the search for the name.
    QTest::newRow("quoted line break and a credit offer")
        << conversation(
               QStringLiteral("Date,Memo\n01/02,\"two\nlines\"\n01/03,x\n01/04,y"),
               withOffer(QStringLiteral("{id: c1, createdAt: 2024-03-01T12:00:00.000Z, name: Harborline Cash "
                                        "Rewards Visa, annualFee: [$0], categories: [best, rewards]}"),
                         QStringLiteral("Is this card good?")))
        << QStringLiteral(
               "(Offline assistant) I received 4 earlier turns. Your statement has 3 rows and 2 columns "
               "(header: Date, Memo). You asked: \"Is this card good?\". An offer was attached: Harborline "
               "Cash Rewards Visa.");
    // Covers the singular forms "1 row" and "1 column", and shows that a greeting is introduced in
    // the same way when there is a history.
    QTest::newRow("one row, one column")
        << conversation(QStringLiteral("Amount\n5"), QStringLiteral("Hello there"))
        << QStringLiteral("(Offline assistant) Hello! I'm Quorvane, your personal "
                          "finance assistant (offline). I can't reach the online "
                          "assistant, so I can only tell you what I received. I "
                          "received 4 earlier turns. Your statement has 1 row and 1 "
                          "column (header: Amount). You asked: \"Hello there\".");
}

void TestBackendGemini::offlineAnswer() {
    QFETCH(QJsonArray, contents);
    QFETCH(QString, expected);
    // Without the pause the rows run quickly. The number of chunks is left as it is, since the
    // texts are joined before they are compared.
    QVERIFY(m_backend.control({{QStringLiteral("geminiChunkDelayMs"), 0}}));
    const HttpResult r = ask(contents);
    QCOMPARE(r.status, 200);
    QString text;
    for (const QByteArray &event : events(r.body))
        text += chunkText(event);
    QCOMPARE(text, expected);
}

// Sets the reply, the chunk count and the line ending together, and checks that the chunks join to
// exactly the given text, Markdown signs included. The search for '\r' covers the whole body, so a
// single CRLF left in the framing fails the test.
void TestBackendGemini::fixedReplyWithLfFraming() {
    const QString reply = QStringLiteral("**Total spending:** $52.50 across 2 purchases.");
    QVERIFY(m_backend.control({{QStringLiteral("geminiReply"), reply},
                               {QStringLiteral("geminiChunks"), 3},
                               {QStringLiteral("geminiLineEnding"), QStringLiteral("lf")},
                               {QStringLiteral("geminiChunkDelayMs"), 0}}));
    const HttpResult r = ask({entry(QStringLiteral("user"), QStringLiteral("Total?"))});
    QVERIFY(!r.body.contains('\r'));
    QVERIFY(r.body.endsWith("}\n\n"));
    const QList<QByteArray> chunks = events(r.body);
    QCOMPARE(chunks.size(), 3);
    QCOMPARE(chunkText(chunks[0]) + chunkText(chunks[1]) + chunkText(chunks[2]), reply);
}

// The rows form two groups. The first four use the normal mode and send a request that is wrong in
// itself, by its key or its body. The rest send a good request and let the mode force the error.
// An empty key means that the header is left out.
void TestBackendGemini::errorBodies_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("requestBody");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("message");
    // Shared by the rows whose body is not the point, so that only the key or the mode can cause
    // their error.
    const QByteArray ok = body({entry(QStringLiteral("user"), QStringLiteral("Hi"))});
    QTest::newRow("wrong key") << "normal" << QByteArray("nope") << ok << 400 << "INVALID_ARGUMENT"
                               << "API key not valid. Please pass a valid API key.";
    QTest::newRow("no key")
        << "normal" << QByteArray() << ok << 403 << "PERMISSION_DENIED"
        << "Method doesn't allow unregistered callers (callers without established identity). "
           "Please use API Key or other form of API consumer identity to call this API.";
    // The line break at the end belongs to the message and is compared too.
    QTest::newRow("no contents") << "normal" << QByteArray("valid") << QByteArray("{\"contents\":[]}") << 400
                                 << "INVALID_ARGUMENT"
                                 << "* GenerateContentRequest.contents: contents is not specified\n";
    QTest::newRow("unknown role") << "normal" << QByteArray("valid")
                                  << body({entry(QStringLiteral("assistant"), QStringLiteral("x"))}) << 400
                                  << "INVALID_ARGUMENT"
                                  << "Please use a valid role: user, model.";
    QTest::newRow("http400") << "http400" << QByteArray("valid") << ok << 400 << "INVALID_ARGUMENT"
                             << "Request contains an invalid argument.";
    QTest::newRow("http403") << "http403" << QByteArray("valid") << ok << 403 << "PERMISSION_DENIED"
                             << "The caller does not have permission";
    QTest::newRow("http429") << "http429" << QByteArray("valid") << ok << 429 << "RESOURCE_EXHAUSTED"
                             << "Resource has been exhausted (e.g. check quota).";
    QTest::newRow("http500") << "http500" << QByteArray("valid") << ok << 500 << "INTERNAL"
                             << "An internal error has occurred. Please retry or report in "
                                "https://developers.generativeai.google/guide/troubleshooting";
    QTest::newRow("http503") << "http503" << QByteArray("valid") << ok << 503 << "UNAVAILABLE"
                             << "The model is overloaded. Please try again later.";
}

void TestBackendGemini::errorBodies() {
    QFETCH(QString, mode);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, requestBody);
    QFETCH(int, status);
    QFETCH(QString, statusText);
    QFETCH(QString, message);
    QVERIFY(m_backend.control({{QStringLiteral("geminiMode"), mode}}));
    Headers headers{{"Content-Type", "application/json"}};
    // Maps the key as ask() does. That helper is not used here because it builds the body from
    // contents, while these rows supply finished bytes.
    if (!key.isEmpty())
        headers.append({"x-goog-api-key", key == "valid" ? m_backend.credentials().geminiKey.toUtf8() : key});
    const HttpResult r = m_http->send("POST", streamPath, headers, requestBody);
    QCOMPARE(r.status, status);
    // Compares only the start, so a charset after the media type is accepted.
    QVERIFY(r.header("Content-Type").startsWith("application/json"));
    const QJsonObject error = r.json().object().value(QStringLiteral("error")).toObject();
    // The body repeats the HTTP status as a number in code, and the two must agree.
    QCOMPARE(error.value(QStringLiteral("code")).toInt(), status);
    QCOMPARE(error.value(QStringLiteral("status")).toString(), statusText);
    QCOMPARE(error.value(QStringLiteral("message")).toString(), message);
}

// eventCount is the number of data lines the client receives. A blocked prompt gives a single
// event without any text; the safety, recitation and malformed rows give one chunk of text and
// then the failing event; a drop gives the text chunk and nothing more.
void TestBackendGemini::streamFailures_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("eventCount");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("blocked prompt") << "blocked" << 1 << false;
    QTest::newRow("safety stop") << "safety" << 2 << false;
    QTest::newRow("recitation stop") << "recitation" << 2 << false;
    QTest::newRow("malformed event") << "malformed" << 2 << false;
    QTest::newRow("dropped connection") << "drop" << 1 << true;
}

void TestBackendGemini::streamFailures() {
    QFETCH(QString, mode);
    QFETCH(int, eventCount);
    QFETCH(bool, dropped);
    QVERIFY(m_backend.control({{QStringLiteral("geminiMode"), mode}}));
    const HttpResult r =
        ask({entry(QStringLiteral("user"), QStringLiteral("Hello"))}, [](const QByteArray &) {});
    // These failures all come under status 200, so a client can learn of them only from the events
    // or from the way the stream ends.
    QCOMPARE(r.status, 200);
    // Qt's client may report a stream cut short as finished without error (it takes the closed
    // connection for the end of the body), so the drop itself is checked on the wire below.
    if (!dropped)
        QVERIFY(r.networkError.isEmpty());
    const QList<QByteArray> chunks = events(r.body);
    QCOMPARE(chunks.size(), eventCount);
    // This mode has no first chunk of text, so it is checked here and returns before the checks
    // the other modes share.
    if (mode == u"blocked") {
        const QJsonObject event = QJsonDocument::fromJson(chunks[0]).object();
        QCOMPARE(event.value(QStringLiteral("promptFeedback"))[QStringLiteral("blockReason")].toString(),
                 QStringLiteral("SAFETY"));
        QVERIFY(!event.contains(QStringLiteral("candidates")));
        return;
    }
    // Each failure follows a first chunk of text.
    QVERIFY(chunkText(chunks[0]).startsWith(u"(Offline assistant)"));
    QCOMPARE(finishReason(chunks[0]), QString());
    // The reason is the mode's name in capitals, so "safety" must give SAFETY. The stopping
    // candidate has no content at all, which means a reader cannot count on finding parts in every
    // event.
    if (mode == u"safety" || mode == u"recitation") {
        QCOMPARE(finishReason(chunks[1]), mode.toUpper());
        QVERIFY(
            !QJsonDocument::fromJson(chunks[1]).object()[QStringLiteral("candidates")][0].toObject().contains(
                QStringLiteral("content")));
    } else if (mode == u"malformed") {
        // Parsed directly, because chunkText() would turn a broken event into an empty text and
        // hide the difference. The drop mode enters neither branch: it has only one event, so
        // chunks[1] must not be touched for it.
        QJsonParseError error;
        QJsonDocument::fromJson(chunks[1], &error);
        QVERIFY(error.error != QJsonParseError::NoError);
    }
}

// Speaks HTTP over a plain socket to see the raw bytes of the chunked body, which the network
// access manager decodes before handing them on.
void TestBackendGemini::dropEndsWithoutTheLastChunk() {
    QVERIFY(m_backend.control({{QStringLiteral("geminiMode"), QStringLiteral("drop")}}));
    const QByteArray request = body({entry(QStringLiteral("user"), QStringLiteral("Hello"))});
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_backend.url().port()));
    QVERIFY(socket.waitForConnected(5000));
    // The request is written by hand, so Content-Length must be the exact byte count of the body:
    // a larger number would leave the server waiting for bytes that never come.
    socket.write("POST " + streamPath.toUtf8() +
                 " HTTP/1.1\r\nHost: t\r\nx-goog-api-key: " + m_backend.credentials().geminiKey.toUtf8() +
                 "\r\nContent-Length: " + QByteArray::number(request.size()) + "\r\n\r\n" + request);
    QByteArray received;
    // Reads until the server closes the connection or sends nothing for 5 seconds.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        received += socket.readAll();
    // Bytes that came in together with the close can still be in the socket's buffer when the loop
    // ends, and they matter because the end of the data is what is tested.
    received += socket.readAll();
    // The state is looked at first because waitForDisconnected() returns false on a socket that is
    // already closed, which would fail the test in the expected case.
    QVERIFY(socket.state() != QAbstractSocket::ConnectedState || socket.waitForDisconnected(5000));
    QVERIFY(received.contains("Transfer-Encoding: chunked"));
    QCOMPARE(received.count("data: "), 1);
    // A complete chunked body ends with a chunk of length zero, written "0\r\n\r\n". Its absence
    // is what tells a cut stream from a finished one.
    QVERIFY2(!received.endsWith("0\r\n\r\n"), "the chunked body never gets its last chunk");
}

// A stall is a pause and not a failure: the stream must go quiet after its first chunk and then
// still finish. With the chunk delay at 0, the 400 ms stall is the only pause that was asked for.
void TestBackendGemini::stallHoldsTheStream() {
    QVERIFY(m_backend.control({{QStringLiteral("geminiMode"), QStringLiteral("stall")},
                               {QStringLiteral("geminiStallMs"), 400},
                               {QStringLiteral("geminiChunkDelayMs"), 0}}));
    QElapsedTimer timer;
    timer.start();
    QList<qint64> arrivals;
    const HttpResult r =
        ask({entry(QStringLiteral("user"), QStringLiteral("Hello"))}, [&](const QByteArray &data) {
            // Notes the time of each read that holds the start of an event. Events sent together
            // after the stall may share one read, so fewer times than events can be recorded.
            if (data.contains("data: "))
                arrivals << timer.elapsed();
        });
    QCOMPARE(r.status, 200);
    QVERIFY(r.networkError.isEmpty());
    // All the events still arrive. The test does not set geminiChunks, so 6 is the count the
    // backend uses by itself.
    QCOMPARE(events(r.body).size(), 6);
    QVERIFY(arrivals.size() >= 2);
    // Only the gap between the first two times counts, so the time taken to connect plays no part.
    // The limit is 50 ms below the stall, to allow for a first read that is noticed late.
    QVERIFY2(arrivals[1] - arrivals[0] >= 350, "nothing follows the first chunk for the stall time");
}

void TestBackendGemini::requestLogKeepsTheHistory() {
    // The count of exactly one entry below relies on this mark, which sets the starting point for
    // the requests looked at.
    m_backend.markLog();
    const QJsonArray contents = conversation(QStringLiteral("A,B\n1,2"), QStringLiteral("Question?"));
    QCOMPARE(ask(contents).status, 200);
    const QList<QJsonObject> entries = m_backend.requests(QStringLiteral("/v1beta/"));
    QCOMPARE(entries.size(), 1);
    // The log keeps the path and the query apart, so the path ends before the question mark.
    QCOMPARE(entries[0].value(QStringLiteral("path")).toString(),
             QStringLiteral("/v1beta/models/gemini-2.5-flash:streamGenerateContent"));
    QCOMPARE(entries[0].value(QStringLiteral("query")).toString(), QStringLiteral("alt=sse"));
    // The log holds the word "valid" in place of the real key, so a test can check that the right
    // key was sent without the key showing up in the log.
    QCOMPARE(entries[0].value(QStringLiteral("headers"))[QStringLiteral("x-goog-api-key")].toString(),
             QStringLiteral("valid"));
    QCOMPARE(entries[0].value(QStringLiteral("body"))[QStringLiteral("contents")].toArray(), contents);
    // The digest of the bytes as sent, so two requests can be compared byte for byte.
    QCOMPARE(
        entries[0].value(QStringLiteral("bodySha256")).toString(),
        QString::fromLatin1(QCryptographicHash::hash(body(contents), QCryptographicHash::Sha256).toHex()));
}

// An undefined value and an empty array mean different things in the first column: undefined
// leaves the backend's own list in place, while an empty array clears it, so gemini-1.5-pro-latest
// gives 404 in one row and 200 in another.
void TestBackendGemini::retiredModels_data() {
    QTest::addColumn<QJsonValue>("retired"); // the switch; undefined: the default
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("status");
    for (const char *model : {"gemini-1.5-pro-latest", "gemini-1.5-pro", "gemini-1.5-flash",
                              "gemini-1.5-flash-8b", "gemini-1.0-pro", "gemini-pro"})
        QTest::newRow(model) << QJsonValue(QJsonValue::Undefined) << QString::fromLatin1(model) << 404;
    QTest::newRow("an offered model") << QJsonValue(QJsonValue::Undefined) << "gemini-pro-latest" << 200;
    // Being in the model list is not enough: a model that cannot generate content gets the same
    // 404 as a retired one.
    QTest::newRow("listed without generateContent")
        << QJsonValue(QJsonValue::Undefined) << "gemini-embedding-001" << 404;
    QTest::newRow("retired list emptied") << QJsonValue(QJsonArray()) << "gemini-1.5-pro-latest" << 200;
    // The switch takes the name with its "models/" prefix, while the model column has none because
    // streamPathOf() adds it.
    QTest::newRow("retired list set")
        << QJsonValue(QJsonArray{QStringLiteral("models/gemini-2.5-pro")}) << "gemini-2.5-pro" << 404;
}

// A retired model is answered as the service answers it today, in Google's exact error shape.
void TestBackendGemini::retiredModels() {
    QFETCH(QJsonValue, retired);
    QFETCH(QString, model);
    QFETCH(int, status);
    // An undefined value cannot be stored in a JSON object, so the switch is not sent at all for
    // the rows that want the default.
    if (!retired.isUndefined())
        QVERIFY(m_backend.control({{QStringLiteral("geminiRetiredModels"), retired}}));
    Headers headers{{"Content-Type", "application/json"},
                    {"x-goog-api-key", m_backend.credentials().geminiKey.toUtf8()}};
    const HttpResult r = m_http->send("POST", streamPathOf(model), headers,
                                      body({entry(QStringLiteral("user"), QStringLiteral("Hi"))}));
    QCOMPARE(r.status, status);
    if (status == 200)
        return;
    QVERIFY(r.header("Content-Type").startsWith("application/json"));
    // Compares the whole object, so an extra field beside code, message and status would fail as
    // well. The extra parentheses keep the commas inside the braces from being taken as separate
    // macro arguments.
    QCOMPARE(
        r.json().object(),
        (QJsonObject{{QStringLiteral("error"),
                      QJsonObject{{QStringLiteral("code"), 404},
                                  {QStringLiteral("message"),
                                   QStringLiteral("models/%1 is not found for API version v1beta, or is not "
                                                  "supported for generateContent. Call ListModels to see the "
                                                  "list of available models and their supported methods.")
                                       .arg(model)},
                                  {QStringLiteral("status"), QStringLiteral("NOT_FOUND")}}}}));
}

// The page counts follow from the 57 models that the test expects. Pages of 10 give five full
// pages and one of 7, so 6 in all, and a size of 1000 holds everything in one.
void TestBackendGemini::listsModelsPageByPage_data() {
    QTest::addColumn<QString>("pageSize"); // the query's pageSize; empty: none
    QTest::addColumn<int>("pages");
    QTest::newRow("the service's default page") << QString() << 2;
    QTest::newRow("pages of 10") << QStringLiteral("10") << 6;
    QTest::newRow("all at once") << QStringLiteral("1000") << 1;
}

// The list comes in pages linked by nextPageToken; together they hold the sample of today's list:
// no retired model, most models listing generateContent and countTokens only.
void TestBackendGemini::listsModelsPageByPage() {
    QFETCH(QString, pageSize);
    QFETCH(int, pages);
    const Headers headers{{"x-goog-api-key", m_backend.credentials().geminiKey.toUtf8()}};
    QStringList names;
    QList<QJsonObject> models;
    QString token;
    int seen = 0;
    // The first request has no token, so the loop body has to run once before the condition is
    // tested. Each page's nextPageToken goes into the next request, and a page without one gives
    // an empty text and ends the loop.
    do {
        QUrlQuery query;
        if (!pageSize.isEmpty())
            query.addQueryItem(QStringLiteral("pageSize"), pageSize);
        if (!token.isEmpty())
            query.addQueryItem(QStringLiteral("pageToken"), token);
        const QString q = query.toString(QUrl::FullyEncoded);
        const HttpResult r = m_http->send(
            "GET", QStringLiteral("/v1beta/models") + (q.isEmpty() ? QString() : u'?' + q), headers);
        QCOMPARE(r.status, 200);
        const QJsonObject page = r.json().object();
        for (const QJsonValue model : page.value(QStringLiteral("models")).toArray()) {
            models << model.toObject();
            names << model[QStringLiteral("name")].toString();
        }
        token = page.value(QStringLiteral("nextPageToken")).toString();
        // Also keeps the loop finite: if the tokens never ran out, the test would fail on the
        // first page too many and not go on forever.
        QVERIFY(++seen <= pages);
    } while (!token.isEmpty());
    QCOMPARE(seen, pages);
    QCOMPARE(names.size(), 57);
    // A set drops duplicates, so equal sizes prove that no model appears on two pages.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    QVERIFY(names.contains(QStringLiteral("models/gemini-pro-latest")));
    QVERIFY(names.contains(QStringLiteral("models/gemini-2.5-flash")));
    int generateAndCountOnly = 0;
    for (const QJsonObject &model : std::as_const(models)) {
        QVERIFY(!model[QStringLiteral("name")].toString().contains(QStringLiteral("gemini-1.5")));
        QVERIFY(!model[QStringLiteral("displayName")].toString().isEmpty());
        const QJsonArray methods = model[QStringLiteral("supportedGenerationMethods")].toArray();
        // Streaming is not named as a method of its own in the list, so support for it cannot be
        // found by looking for streamGenerateContent there.
        QVERIFY(!methods.contains(QStringLiteral("streamGenerateContent")));
        // Array equality covers the order and the length, so a model with a third method is not
        // counted. The division below is on whole numbers: 57 / 2 is 28, so at least 29 models
        // must match.
        generateAndCountOnly +=
            methods == QJsonArray{QStringLiteral("generateContent"), QStringLiteral("countTokens")} ? 1 : 0;
    }
    QVERIFY(generateAndCountOnly > models.size() / 2);
}

// Listing answers a missing key with 403 and a wrong one with 400, the same statuses that
// errorBodies expects for streaming.
void TestBackendGemini::listingNeedsTheKey_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("status");
    QTest::newRow("no key") << QByteArray() << 403;
    QTest::newRow("wrong key") << QByteArray("nope") << 400;
}

void TestBackendGemini::listingNeedsTheKey() {
    QFETCH(QByteArray, key);
    QFETCH(int, status);
    Headers headers;
    // An empty key stands for a request without the header, which is a different case from a
    // header holding a wrong value.
    if (!key.isEmpty())
        headers.append({"x-goog-api-key", key});
    const HttpResult r = m_http->send("GET", QStringLiteral("/v1beta/models"), headers);
    QCOMPARE(r.status, status);
    QVERIFY(!r.json().object().contains(QStringLiteral("models")));
}

// Tests set the list, its page size and its failures.
void TestBackendGemini::listingSwitches() {
    const Headers headers{{"x-goog-api-key", m_backend.credentials().geminiKey.toUtf8()}};
    // The second and third models have only a name, which shows that the switch accepts entries
    // without the other fields.
    const QJsonArray models{QJsonObject{{QStringLiteral("name"), QStringLiteral("models/a-pro")},
                                        {QStringLiteral("supportedGenerationMethods"),
                                         QJsonArray{QStringLiteral("generateContent")}}},
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("models/b-flash")}},
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("models/c-pro")}}};
    // Three models with two to a page must give one page of 2 and a last page of 1.
    QVERIFY(m_backend.control(
        {{QStringLiteral("geminiModels"), models}, {QStringLiteral("geminiModelsPageSize"), 2}}));
    HttpResult r = m_http->send("GET", QStringLiteral("/v1beta/models"), headers);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json().object().value(QStringLiteral("models")).toArray(), (QJsonArray{models[0], models[1]}));
    const QString token = r.json().object().value(QStringLiteral("nextPageToken")).toString();
    QVERIFY(!token.isEmpty());
    // The token is added to the address as received, without encoding, so this works only as long
    // as tokens hold no characters that are special in a query.
    r = m_http->send("GET", QStringLiteral("/v1beta/models?pageToken=") + token, headers);
    // Comparing the whole object also proves that the last page has no nextPageToken at all, not
    // even an empty one, and that the models come back without added fields.
    QCOMPARE(r.json().object(), (QJsonObject{{QStringLiteral("models"), QJsonArray{models[2]}}}));
    // A token that no page handed out is refused and not treated as a request for the first page.
    QCOMPARE(m_http->send("GET", QStringLiteral("/v1beta/models?pageToken=bogus"), headers).status, 400);

    // This switch is for the list alone; geminiMode is the one the streaming tests use.
    QVERIFY(m_backend.control({{QStringLiteral("geminiListMode"), QStringLiteral("http503")}}));
    r = m_http->send("GET", QStringLiteral("/v1beta/models"), headers);
    QCOMPARE(r.status, 503);
    QCOMPARE(r.json().object()[QStringLiteral("error")][QStringLiteral("status")].toString(),
             QStringLiteral("UNAVAILABLE"));
    // A model without a name is refused, and nothing changes.
    QVERIFY(!m_backend.control({{QStringLiteral("geminiModels"), QJsonArray{QJsonObject{}}}}));
}

// The guiless main gives the tests a QCoreApplication, which networking needs for its event loop,
// without needing a display. The moc file is included below because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBackendGemini)
#include "tst_backend_gemini.moc"
