// The network clients against peers that redirect, flood, stall or dribble.
#include "assistant/conversation_notifier.h"
#include "assistant/gemini_model.h"
#include "assistant/gemini_stream.h"
#include "backend/key_value_storage.h"
#include "backend/supabase_client.h"
#include "core/http_service.h"
#include "core/json_string_cap.h"
#include "hostile_server.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtTest>

// How a test reaches the peer: a password sign-in, a table read with a bearer token, or a streamed
// assistant reply. Each ends with a Failure or nothing.
enum class Call { SignIn, TableRead, Assistant };

namespace {
const QString kAnonKey = QStringLiteral("test-anon-key");
const QString kApiKey = QStringLiteral("test-gemini-key");
const QString kPassword = QStringLiteral("hostile-test-password");

// The text goes in unescaped, so it must hold no quote or backslash. The closing blank line is
// what ends a server-sent event; without it a reader would keep waiting for more of the same one.
QByteArray sseEvent(const QByteArray &text) {
    return "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"" + text +
           "\"}],\"role\":\"model\"},\"index\":0}]}\r\n\r\n";
}

// Member order matters: supabase holds on to http and storage, so both stand before it. context
// comes last and is destroyed first, which ends the connections made through it and deletes the
// streams it owns.
struct Clients {
    HttpService http;
    MemoryKeyValueStorage storage;
    SupabaseClient supabase{http, storage};
    QObject context;

    // Runs `call` against `url` and returns how it ended (nullopt: it succeeded).
    // A table read's rows go to `rows` when given.
    std::optional<std::optional<Failure>> run(Call call, const QUrl &url, int deadlineMs = 20000,
                                              int streamTotalMs = GeminiModel::defaultTotalDeadlineMs,
                                              QJsonArray *rows = nullptr) {
        // The assistant path goes straight to the access manager and never touches supabase or
        // storage. It obeys streamTotalMs and ignores deadlineMs; the two Supabase calls do the
        // reverse.
        if (call == Call::Assistant) {
            GeminiModel model(http.accessManager(), kApiKey, url);
            model.setTotalDeadlineMs(streamTotalMs);
            auto *stream = new GeminiStream(&context);
            // Outer empty: nothing has ended yet. Outer set with an empty inner: success. Both
            // set: the failure. Success therefore assigns an explicit std::optional<Failure>(),
            // since a bare nullopt would empty the outer level and look like no ending at all.
            std::optional<std::optional<Failure>> end;
            QObject::connect(stream, &GeminiStream::finished, &context,
                             [&] { end = std::optional<Failure>(); });
            QObject::connect(stream, &GeminiStream::failed, &context, [&](const Failure &f) { end = f; });
            model.startStream({ConversationEntry::user(QStringLiteral("Hi"))}, stream);
            (void)QTest::qWaitFor([&] { return end.has_value(); }, 60000);
            return end;
        }
        SupabaseClientOptions options;
        options.requestDeadlineMs = deadlineMs;
        // The session is stored under a key made from the same url and anon key that initialize
        // gets below, and before that call. With another key or a later write the read would start
        // without this token.
        if (call == Call::TableRead) {
            // A fresh session of this backend, as a restored run holds it.
            const SupabaseSession session{"header.payload.signature", "refresh",
                                          QDateTime::currentDateTimeUtc().addSecs(3600),
                                          QDateTime::currentDateTimeUtc()};
            storage.write(SupabaseClient::sessionStorageKey(url, kAnonKey), session.toJsonText());
        }
        // Only a successful initialize sets the flag, so a refused one also waits out the 5
        // seconds and returns an empty outer optional, which callers see as a call that never
        // ended.
        bool initialized = false;
        supabase.initialize(url, kAnonKey, options, &context, [&](Result<Done> r) { initialized = r.ok(); });
        if (!QTest::qWaitFor([&] { return initialized; }, 5000))
            return std::nullopt;
        std::optional<std::optional<Failure>> end;
        if (call == Call::SignIn) {
            supabase.signInWithPassword(
                QStringLiteral("service@quorvane.test"), kPassword, &context,
                [&](Result<Done> r) { end = r.ok() ? std::optional<Failure>() : r.failure(); });
        } else {
            supabase.selectRows(QStringLiteral("Deposit"), QUrlQuery(QStringLiteral("select=*")), &context,
                                [&](Result<QJsonArray> r) {
                                    // The rows are stored before end is set, so they are in place
                                    // once the wait is over. A failed read leaves the caller's
                                    // array untouched.
                                    if (r.ok() && rows)
                                        *rows = r.value();
                                    end = r.ok() ? std::optional<Failure>() : r.failure();
                                });
        }
        (void)QTest::qWaitFor([&] { return end.has_value(); }, 60000);
        return end;
    }
};
} // namespace

// Lets QTest::addColumn and QFETCH carry a Call. The macro has to stand at global scope, outside
// the anonymous namespace.
Q_DECLARE_METATYPE(Call)

class TstHostileServers : public QObject {
    Q_OBJECT
    qint64 m_baselinePeak = 0;
    // Overwritten by each flood row, so the last one is what gets printed; it stays 0 when no
    // flood row got that far.
    qint64 m_floodPeak = 0;

private slots:
    // Taken once, before the first test, so growth measured later includes that of every test run
    // in between.
    void initTestCase() { m_baselinePeak = peakResidentBytes(); }
    void cleanupTestCase() {
        qInfo("peak resident memory: %.1f MB before the floods, %.1f MB after them",
              double(m_baselinePeak) / (1024 * 1024), double(m_floodPeak) / (1024 * 1024));
    }

    // Qt Test does not run slots ending in _data as tests, so this one can sit among the slots and
    // serve as a shared table.
    void calls_data() {
        QTest::addColumn<Call>("call");
        QTest::newRow("password sign-in") << Call::SignIn;
        QTest::newRow("table read") << Call::TableRead;
        QTest::newRow("assistant reply") << Call::Assistant;
    }

    // A 307 to another host would carry the password, the keys and the bearer token there.
    void redirectIsNotFollowed_data() { calls_data(); }
    void redirectIsNotFollowed() {
        QFETCH(Call, call);
        HostileServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
        // The answer is a valid empty table, so a table read that did follow the redirect would
        // succeed and fail the check for a Failure below.
        elsewhere.setHandler([](QTcpSocket *s, const HostileServer::Request &) {
            HostileServer::respond(s, 200, "application/json", "[]");
        });
        HostileServer origin;
        QVERIFY(origin.listen());
        origin.setHandler([&](QTcpSocket *s, const HostileServer::Request &r) {
            HostileServer::respond(s, 307, "text/plain", {},
                                   "Location: " + elsewhere.url().toEncoded() + r.target + "\r\n");
        });
        Clients clients;
        const auto end = clients.run(call, origin.url());
        // The outer level must be checked before the inner one. QVERIFY returns from the test when
        // it fails, which is what makes the dereferences below valid.
        QVERIFY(end.has_value());
        QVERIFY(end->has_value());
        QCOMPARE((*end)->code, QStringLiteral("redirect"));
        QVERIFY2((*end)->message.contains("307"), qPrintable((*end)->message));
        if (call == Call::Assistant) // the chat blames the transport, not the model
            QCOMPARE(
                ConversationNotifier::failureInPlainWords(**end),
                QStringLiteral("The assistant could not be reached: the service answered with a redirect, "
                               "which is not followed."));
        QCOMPARE(origin.requests().size(), 1);
        // Runs the event loop a little longer, so that a request sent on late would have arrived
        // before the list is found empty.
        QTest::qWait(200);
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // Bodies past their limit end the request with a message saying so, whatever the peer offers.
    void oversizedAnswersAreCutOff_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("unit");
        QTest::addColumn<QString>("limit");
        const QByteArray filler(1024, 'x');
        // These strings are tiny, so nothing is skipped and the rows kept add up: at 9 bytes each,
        // 16 MB is passed after about 1.86 million rows.
        QTest::newRow("table rows") << Call::TableRead << 200 << QByteArray("[") << QByteArray("{\"id\":1},")
                                    << "16 MB";
        // Each 1100 KB string is over the 1 MB field limit and is emptied, leaving about 10 bytes
        // a row. After some 238 rows 256 MB have been read but only about 2.4 KB kept, so the
        // limit on bytes read has to end it.
        QTest::newRow("table rows of skipped fields")
            << Call::TableRead << 200 << QByteArray("[")
            << QByteArray("{\"id\":\"" + QByteArray(1100 * 1024, 'x') + "\"},") << "256 MB";
        QTest::newRow("error body") << Call::TableRead << 500 << QByteArray("{\"message\":\"") << filler
                                    << "64 KB";
        QTest::newRow("sign-in answer")
            << Call::SignIn << 200 << QByteArray("{\"access_token\":\"") << filler << "64 KB";
        // No line break ever comes, so the filler piles up as one unfinished event.
        QTest::newRow("one assistant event")
            << Call::Assistant << 200 << QByteArray("data: ") << filler << "1 MB";
        // Each event is complete and just under 1 KB (900 bytes of text and 87 around it), far
        // below the limit for one event, so only their sum can end the reply.
        QTest::newRow("whole assistant reply")
            << Call::Assistant << 200 << QByteArray() << sseEvent(QByteArray(900, 'y')) << "8 MB";
        QTest::newRow("assistant error body")
            << Call::Assistant << 400 << QByteArray("{\"error\":\"") << filler << "64 KB";
    }
    void oversizedAnswersAreCutOff() {
        QFETCH(Call, call);
        QFETCH(int, status);
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, unit);
        QFETCH(QString, limit);
        // More than twice the largest limit in the table, so a row cannot end merely because the
        // body ran out.
        constexpr qint64 offered = 600LL * 1024 * 1024;
        HostileServer server;
        QVERIFY(server.listen());
        const QByteArray type =
            call == Call::Assistant && status == 200 ? "text/event-stream" : "application/json";
        server.setHandler([&](QTcpSocket *s, const HostileServer::Request &) {
            HostileServer::flood(s, status, type, prefix, unit, offered);
        });
        Clients clients;
        const auto end = clients.run(call, server.url());
        QVERIFY(end.has_value());
        QVERIFY(end->has_value());
        // The limit's text shows which cap ended the request; the code alone is the same for all
        // of them.
        QCOMPARE((*end)->code, QStringLiteral("too_large"));
        QVERIFY2((*end)->message.contains("too large") && (*end)->message.contains(limit),
                 qPrintable((*end)->message));
        // The server runs in this process, so its memory counts too. The 100 MB bound is below the
        // 256 MB row, which fails if skipped fields are held in memory.
        m_floodPeak = peakResidentBytes();
        // 600 MB were offered; what was read stays near the limit.
        QVERIFY2(m_floodPeak - m_baselinePeak < 100LL * 1024 * 1024,
                 qPrintable(QString::number(double(m_floodPeak - m_baselinePeak) / (1024 * 1024))));
    }

    // A row field over 1 MB (an offer's logo of 50 MB) arrives empty; the page around it, with
    // fields of almost 1 MB each, arrives whole.
    void oversizedFieldIsSkippedNotThePage() {
        // Together with the body built from it this takes about 110 MB in this process. Run before
        // the floods, it would raise the peak they are measured by past their 100 MB bound.
        const QByteArray huge(50 * 1024 * 1024, 'A');
        // One byte under the field limit. Ten of these make about 10 MB, which still fits the 16
        // MB allowed for the rows kept.
        const QByteArray large(1024 * 1024 - 1, 'B');
        QByteArray body = "[{\"id\":0,\"imageExternalUrl\":\"data:image/png;base64," + huge + "\"}";
        for (int i = 1; i <= 10; ++i)
            body += ",{\"id\":" + QByteArray::number(i) + ",\"imageExternalUrl\":\"" + large + "\"}";
        body += "]";
        HostileServer server;
        QVERIFY(server.listen());
        server.setHandler([&](QTcpSocket *s, const HostileServer::Request &) {
            // The body is passed as the repeated unit with its own size as the total, so it goes
            // out exactly once.
            HostileServer::flood(s, 200, "application/json", {}, body, body.size());
        });
        Clients clients;
        QJsonArray rows;
        const auto end =
            clients.run(Call::TableRead, server.url(), 60000, GeminiModel::defaultTotalDeadlineMs, &rows);
        QVERIFY(end.has_value());
        QVERIFY2(!end->has_value(), qPrintable((*end)->message));
        QCOMPARE(rows.size(), 11);
        QCOMPARE(rows.at(0).toObject().value("imageExternalUrl").toString(), QString());
        QCOMPARE(rows.at(0).toObject().value("id").toInt(), 0);
        for (int i = 1; i <= 10; ++i)
            QCOMPARE(rows.at(i).toObject().value("imageExternalUrl").toString().size(), large.size());
    }

    // The field cap reads JSON however the body is cut into chunks: escaped quotes and
    // backslashes never end a string, and only strings over the limit are emptied.
    void fieldCapKeepsTheJsonWhole_data() {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        // The cap below is 5: "12345" is just at the limit and stays, while "123456" in the next
        // row is one over and is emptied.
        QTest::newRow("short strings pass")
            << QByteArray("[{\"a\":\"12345\",\"b\":1}]") << QByteArray("[{\"a\":\"12345\",\"b\":1}]");
        QTest::newRow("long string emptied")
            << QByteArray("[{\"a\":\"123456\",\"b\":\"x\"}]") << QByteArray("[{\"a\":\"\",\"b\":\"x\"}]");
        QTest::newRow("escaped quote inside")
            << QByteArray("[\"a\\\"b\",\"a\\\"bcdef\"]") << QByteArray("[\"a\\\"b\",\"\"]");
        // The second backslash is itself escaped, so the quote after it does end the string.
        // Misread as an escaped quote, it would run the string on into the next one.
        QTest::newRow("escaped backslash before the end")
            << QByteArray("[\"ab\\\\\",\"c\"]") << QByteArray("[\"ab\\\\\",\"c\"]");
        QTest::newRow("empty strings") << QByteArray("[\"\",\"\"]") << QByteArray("[\"\",\"\"]");
        QTest::newRow("long key emptied too") << QByteArray("{\"longkey\":1}") << QByteArray("{\"\":1}");
    }
    void fieldCapKeepsTheJsonWhole() {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        // Chunks of one byte cut at every possible place, also between a backslash and the quote
        // it escapes, so the cap must carry its state from one feed to the next. That state is why
        // each size gets a new cap.
        for (const qsizetype chunk : {qsizetype(1), qsizetype(2), qsizetype(3), in.size()}) {
            JsonStringCap cap(5);
            QByteArray result;
            for (qsizetype at = 0; at < in.size(); at += chunk)
                cap.feed(QByteArrayView(in).sliced(at, std::min(chunk, in.size() - at)), result);
            QCOMPARE(result, out);
            QVERIFY(!QJsonDocument::fromJson(result).isNull());
        }
    }

    // One byte every 20 ms keeps the between-reads timer happy; the total deadline still ends it.
    void dribblingReplyEndsAtTheTotalDeadline() {
        HostileServer server;
        QVERIFY(server.listen());
        server.setHandler([](QTcpSocket *s, const HostileServer::Request &) {
            HostileServer::dribble(s, "text/event-stream", sseEvent("a"), 20, true);
        });
        Clients clients;
        QElapsedTimer clock;
        clock.start();
        // The event is 88 bytes, so at 20 ms a byte it needs about 1.76 s, and the 1.5 s total
        // runs out before even one is complete.
        const auto end = clients.run(Call::Assistant, server.url(), 20000, 1500);
        QVERIFY(end.has_value());
        QVERIFY(end->has_value());
        QCOMPARE((*end)->code, QStringLiteral("timeout"));
        QVERIFY2((*end)->message.contains("did not finish in time"), qPrintable((*end)->message));
        // The lower bound shows the stream was not given up early, with 100 ms of slack for
        // timers. The upper one is well under the 60 s that run waits.
        QVERIFY(clock.elapsed() >= 1400);
        QVERIFY(clock.elapsed() < 10000);
    }

    // A table body that stops half way is reported as what happened, not as unreadable rows.
    void bodyCutShortSaysWhatHappened_data() {
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("code");
        QTest::newRow("server goes silent") << false << "timeout";
        QTest::newRow("server hangs up") << true << "network";
    }
    void bodyCutShortSaysWhatHappened() {
        QFETCH(bool, closes);
        QFETCH(QString, code);
        HostileServer server;
        QVERIFY(server.listen());
        server.setHandler([closes](QTcpSocket *s, const HostileServer::Request &) {
            HostileServer::stall(s, "application/json", "[{\"id\":1},", 100000);
            if (closes) {
                s->flush();
                s->disconnectFromHost();
            }
        });
        Clients clients;
        // The silent peer is ended by this 800 ms deadline. The one that hangs up must be reported
        // as a network failure instead.
        const auto end = clients.run(Call::TableRead, server.url(), 800);
        QVERIFY(end.has_value());
        QVERIFY(end->has_value());
        QCOMPARE((*end)->code, code);
        // Half an array does not parse, so parsing it before looking at how the transfer ended
        // would hide the real cause.
        QVERIFY2(!(*end)->message.contains("JSON"), qPrintable((*end)->message));
    }

    // Credentials go over https only, except to this computer.
    void plainHttpOnlyToThisComputer_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http elsewhere") << "http://example.test" << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8080" << true;
        QTest::newRow("http localhost") << "http://localhost:54321" << true;
        QTest::newRow("https") << "https://example.test" << true;
        // A loopback host is not enough by itself; the scheme has to be http or https as well.
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
    }
    void plainHttpOnlyToThisComputer() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(HttpService::isAllowedServiceUrl(QUrl(address)), allowed);
        Clients clients;
        std::optional<Result<Done>> init;
        clients.supabase.initialize(QUrl(address), kAnonKey, {}, &clients.context,
                                    [&](Result<Done> r) { init = std::move(r); });
        // Nothing is waited for, so initialize has to give its answer before it returns, for
        // accepted and refused addresses alike.
        QVERIFY(init.has_value());
        QCOMPARE(init->ok(), allowed);
        if (!allowed) {
            // Only refused addresses are tried here, as an allowed one would set off a real
            // connection.
            const auto end = clients.run(Call::Assistant, QUrl(address));
            QVERIFY(end.has_value() && end->has_value());
            QVERIFY2((*end)->message.contains("https"), qPrintable((*end)->message));
        }
    }
};

QTEST_GUILESS_MAIN(TstHostileServers)
#include "tst_hostile_servers.moc"
