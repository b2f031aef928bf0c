// The local backend itself: its Supabase Auth subset, request log, test switches, HTTP framing
// and command line, over real connections.
#include "backend_http.h"
#include "local_backend.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

namespace {

// Decodes only the middle part of the token and does not check the signature, so it shows what the
// server claimed, not whether the token is genuine. The parts are base64url, hence the decoding
// option. A string that does not split into exactly three parts, or a payload that is no JSON
// object, gives an empty object.
QJsonObject jwtPayload(const QString &token) {
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding))
        .object();
}

} // namespace

// Every test talks to the same running backend over real connections. What one test leaves behind,
// such as switches or revoked sessions, is meant to be cleared by the reset in init(), so a new
// test can count on default settings but has to sign in for itself.
class TestBackendServer : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. The client is built after the start because it needs the
    // URL of the running backend. If the start fails, QVERIFY leaves the function with m_http
    // still null, and Qt Test then runs none of the tests.
    void initTestCase() {
        QVERIFY(m_backend.start());
        m_http = std::make_unique<BackendHttp>(m_backend.url());
    }
    // Qt Test calls this before each test and also before each data row. The tests never undo the
    // switches they set, so without it the one-second lifetime from tokenExpiry or a rejecting
    // switch from one row would reach the next.
    void init() { QVERIFY(m_backend.reset()); }

    void passwordGrant_data();
    void passwordGrant();
    void issuedTokenShape();
    void refreshRotation();
    void refreshRejections_data();
    void refreshRejections();
    void tokenExpiry();
    void requestLogMasksSecrets();
    void controlRejectsUnknownSettings();
    void httpFraming();
    void commandLine();

private:
    // Signs in with the backend's own credentials. Any status but 200 gives an empty object, so a
    // failed sign-in shows up in the caller as empty tokens and failing comparisons.
    [[nodiscard]] QJsonObject signIn() {
        const auto &c = m_backend.credentials();
        const HttpResult r = m_http->token(
            QStringLiteral("password"),
            {{QStringLiteral("email"), c.email}, {QStringLiteral("password"), c.password}}, c.anonKey);
        return r.status == 200 ? r.json().object() : QJsonObject();
    }
    // Hands back the whole result, unlike signIn(), because the callers check refusals as well as
    // successes.
    HttpResult refresh(const QString &token) {
        return m_http->token(QStringLiteral("refresh_token"), {{QStringLiteral("refresh_token"), token}},
                             m_backend.credentials().anonKey);
    }

    // Declared before m_http, so the client is destroyed first and the backend it talks to
    // afterwards.
    LocalBackend m_backend;
    std::unique_ptr<BackendHttp> m_http;
};

// Each row is one sign-in with the status it must give. The code and message of the accepted rows
// are placeholders: passwordGrant() returns before comparing them.
void TestBackendServer::passwordGrant_data() {
    QTest::addColumn<QJsonObject>("switches");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("apiKey");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    // The rows come from a default-constructed Credentials, not from m_backend, so they hold only
    // while the backend runs with those defaults.
    const LocalBackend::Credentials c;
    const QString invalidCode = QStringLiteral("invalid_credentials");
    const QString invalidMessage = QStringLiteral("Invalid login credentials");
    QTest::newRow("accepted") << QJsonObject() << c.email << c.password << c.anonKey << 200 << QString()
                              << QString();
    // The address must match whatever its letter case, here with both the name and the domain in
    // capitals.
    QTest::newRow("e-mail in other case")
        << QJsonObject() << c.email.toUpper() << c.password << c.anonKey << 200 << QString() << QString();
    QTest::newRow("wrong password") << QJsonObject() << c.email << QStringLiteral("nope") << c.anonKey << 400
                                    << invalidCode << invalidMessage;
    // Expects exactly the answer of a wrong password, so a client cannot tell from it whether an
    // account exists.
    QTest::newRow("unknown e-mail") << QJsonObject() << QStringLiteral("x@example.com") << c.password
                                    << c.anonKey << 400 << invalidCode << invalidMessage;
    // An empty address shares the status 400 with wrong credentials but has its own code and
    // message, which is how a client tells the two apart.
    QTest::newRow("no e-mail") << QJsonObject() << QString() << c.password << c.anonKey << 400
                               << QStringLiteral("validation_failed")
                               << QStringLiteral("missing email or phone");
    // The credentials are correct here, so only the switch can cause the refusal. To the client it
    // looks the same as a wrong password.
    QTest::newRow("sign-in rejected by switch")
        << QJsonObject{{QStringLiteral("rejectSignIn"), true}} << c.email << c.password << c.anonKey << 400
        << invalidCode << invalidMessage;
    // The credentials are right and only the key is wrong, which gives 401 instead of 400. The
    // empty code means that the body has no code or an empty one.
    QTest::newRow("wrong apikey") << QJsonObject() << c.email << c.password << QStringLiteral("other-key")
                                  << 401 << QString() << QStringLiteral("Invalid API key");
}

void TestBackendServer::passwordGrant() {
    QFETCH(QJsonObject, switches);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, apiKey);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);

    // Only rows with a switch send a control request; the others run on the state that init()
    // left.
    if (!switches.isEmpty())
        QVERIFY(m_backend.control(switches));
    const HttpResult r =
        m_http->token(QStringLiteral("password"),
                      {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, apiKey);
    QCOMPARE(r.status, status);
    // Checked before the branch on the status, so error answers must be JSON too.
    QVERIFY(r.header("Content-Type").startsWith("application/json"));
    const QJsonObject body = r.json().object();
    if (status == 200) {
        QVERIFY(!body.value(QStringLiteral("access_token")).toString().isEmpty());
        return;
    }
    // A missing key reads as an empty string, which is why a row can expect an empty code when the
    // answer carries none.
    QCOMPARE(body.value(QStringLiteral("code")).toString(), code);
    QCOMPARE(body.value(QStringLiteral("message")).toString(), message);
    QVERIFY(!body.contains(QStringLiteral("access_token")));
}

// Checks the session object first, then the claims inside its token, and last that the server
// itself tells the genuine token from an altered one. The time is taken before signing in to give
// a lower bound for iat.
void TestBackendServer::issuedTokenShape() {
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QJsonObject session = signIn();
    QCOMPARE(session.value(QStringLiteral("token_type")).toString(), QStringLiteral("bearer"));
    QCOMPARE(session.value(QStringLiteral("expires_in")).toInt(), 3600);
    QVERIFY(!session.value(QStringLiteral("refresh_token")).toString().isEmpty());
    QCOMPARE(session.value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(),
             m_backend.credentials().email);

    const QString token = session.value(QStringLiteral("access_token")).toString();
    const QStringList parts = token.split(u'.');
    QCOMPARE(parts.size(), 3);
    // The header is the first part of the token, which jwtPayload() does not read, so it is
    // decoded here in the same way.
    const QJsonObject header =
        QJsonDocument::fromJson(QByteArray::fromBase64(parts[0].toLatin1(), QByteArray::Base64UrlEncoding))
            .object();
    QCOMPARE(header.value(QStringLiteral("alg")).toString(), QStringLiteral("HS256"));
    const QJsonObject claims = jwtPayload(token);
    QCOMPARE(claims.value(QStringLiteral("role")).toString(), QStringLiteral("authenticated"));
    QCOMPARE(claims.value(QStringLiteral("email")).toString(), m_backend.credentials().email);
    QVERIFY(!claims.value(QStringLiteral("sub")).toString().isEmpty());
    QVERIFY(!claims.value(QStringLiteral("session_id")).toString().isEmpty());
    const qint64 iat = claims.value(QStringLiteral("iat")).toInteger();
    const qint64 exp = claims.value(QStringLiteral("exp")).toInteger();
    // Both bounds are inclusive because the times are whole seconds: a sign-in that takes a few
    // milliseconds usually has the same value for all three.
    QVERIFY(iat >= before && iat <= QDateTime::currentSecsSinceEpoch());
    // The lifetime must agree in three places: with iat 1000, exp has to be 4600, expires_at also
    // 4600, and expires_in 3600.
    QCOMPARE(exp - iat, 3600);
    QCOMPARE(session.value(QStringLiteral("expires_at")).toInteger(), exp);

    // The signature covers the payload: a token with a changed payload is refused.
    QJsonObject forgedClaims = claims;
    // The expiry is moved later, not earlier, so the forged token cannot be refused for being
    // expired and the refusal must come from the signature.
    forgedClaims.insert(QStringLiteral("exp"), exp + 100000);
    // Keeps the original header and signature and swaps only the payload. Token parts carry no "="
    // padding, so it is left out; otherwise the token could be refused for its form and prove
    // nothing about the signature.
    const QString forged =
        parts[0] + u'.' +
        QString::fromLatin1(QJsonDocument(forgedClaims)
                                .toJson(QJsonDocument::Compact)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
        u'.' + parts[2];
    const QList<QPair<QByteArray, QByteArray>> apikey{{"apikey", m_backend.credentials().anonKey.toUtf8()}};
    // The genuine token goes through first with the same key and path, so the 403 below can be put
    // down to the changed payload alone.
    QCOMPARE(m_http
                 ->send("GET", QStringLiteral("/auth/v1/user"),
                        apikey + QList<QPair<QByteArray, QByteArray>>{{"Authorization",
                                                                       "Bearer " + token.toLatin1()}})
                 .status,
             200);
    QCOMPARE(m_http
                 ->send("GET", QStringLiteral("/auth/v1/user"),
                        apikey + QList<QPair<QByteArray, QByteArray>>{{"Authorization",
                                                                       "Bearer " + forged.toLatin1()}})
                 .status,
             403);
}

void TestBackendServer::refreshRotation() {
    const QJsonObject first = signIn();
    const QString r1 = first.value(QStringLiteral("refresh_token")).toString();
    const HttpResult rotated = refresh(r1);
    QCOMPARE(rotated.status, 200);
    const QJsonObject second = rotated.json().object();
    const QString r2 = second.value(QStringLiteral("refresh_token")).toString();
    QVERIFY(!r2.isEmpty());
    QVERIFY(r2 != r1);
    // HS256 gives the same signature for the same input, so two tokens issued within one second,
    // with equal iat and exp, must still differ in something else for this to hold.
    QVERIFY(second.value(QStringLiteral("access_token")).toString() !=
            first.value(QStringLiteral("access_token")).toString());
    // A refresh continues the same session.
    QCOMPARE(jwtPayload(second.value(QStringLiteral("access_token")).toString())
                 .value(QStringLiteral("session_id")),
             jwtPayload(first.value(QStringLiteral("access_token")).toString())
                 .value(QStringLiteral("session_id")));

    // Reusing the rotated token is refused and revokes the session, so its newer token dies too.
    for (const QString &token : {r1, r2}) {
        // The order r1, r2 matters. r1 was spent by the rotation, and sending it again revokes the
        // session; r2 has never been used and would still refresh with 200 if it were sent first.
        // After the revocation both get the same code.
        const HttpResult reuse = refresh(token);
        QCOMPARE(reuse.status, 400);
        QCOMPARE(reuse.json().object().value(QStringLiteral("code")).toString(),
                 QStringLiteral("refresh_token_already_used"));
        QCOMPARE(reuse.json().object().value(QStringLiteral("message")).toString(),
                 QStringLiteral("Invalid Refresh Token: Already Used"));
    }
    // A new sign-in starts a fresh session that refreshes normally.
    QCOMPARE(refresh(signIn().value(QStringLiteral("refresh_token")).toString()).status, 200);
}

void TestBackendServer::refreshRejections_data() {
    QTest::addColumn<bool>("rejectBySwitch");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("code");
    QTest::newRow("unknown token") << false << QStringLiteral("not-a-token")
                                   << QStringLiteral("refresh_token_not_found");
    // The token column is empty because a usable token exists only after a sign-in, which the test
    // does itself for this row.
    QTest::newRow("rejected by switch") << true << QString() << QStringLiteral("refresh_token_not_found");
    QTest::newRow("no token") << false << QStringLiteral("") << QStringLiteral("validation_failed");
}

void TestBackendServer::refreshRejections() {
    QFETCH(bool, rejectBySwitch);
    QFETCH(QString, token);
    QFETCH(QString, code);
    if (rejectBySwitch) {
        // A token from a real sign-in replaces the one from the row, so the refusal can come only
        // from the switch set on the next line.
        token = signIn().value(QStringLiteral("refresh_token")).toString();
        QVERIFY(m_backend.control({{QStringLiteral("rejectRefresh"), true}}));
    }
    const HttpResult r = refresh(token);
    QCOMPARE(r.status, 400);
    QCOMPARE(r.json().object().value(QStringLiteral("code")).toString(), code);
}

void TestBackendServer::tokenExpiry() {
    // Set before signing in, because the token under test has to be issued with the short
    // lifetime.
    QVERIFY(m_backend.control({{QStringLiteral("tokenLifetimeSeconds"), 1}}));
    const QJsonObject session = signIn();
    QCOMPARE(session.value(QStringLiteral("expires_in")).toInt(), 1);
    const QByteArray bearer = "Bearer " + session.value(QStringLiteral("access_token")).toString().toLatin1();
    const QList<QPair<QByteArray, QByteArray>> headers{{"apikey", m_backend.credentials().anonKey.toUtf8()},
                                                       {"Authorization", bearer}};
    // Times in the token are whole seconds, so 1100 ms is enough wherever in a second it was
    // issued: at 10.0 it expires at 11 and is checked at 11.1 or later; at 10.9 iat is 10, it also
    // expires at 11 and is checked at 12.0.
    QThread::msleep(1100);
    const HttpResult expired = m_http->send("GET", QStringLiteral("/auth/v1/user"), headers);
    QCOMPARE(expired.status, 403);
    // The apikey is valid, so the refusal concerns the bearer token alone.
    QCOMPARE(expired.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("bad_jwt"));
    // The refresh token outlives the access token.
    QCOMPARE(refresh(session.value(QStringLiteral("refresh_token")).toString()).status, 200);
}

void TestBackendServer::requestLogMasksSecrets() {
    // Limits the entries read back below to those made from here on, so the count and the indexes
    // match the four requests of this test.
    m_backend.markLog();
    const QJsonObject session = signIn();
    const QString refreshToken = session.value(QStringLiteral("refresh_token")).toString();
    const QString accessToken = session.value(QStringLiteral("access_token")).toString();
    QCOMPARE(refresh(refreshToken).status, 200);
    // The same token a second time: the log must call it "valid" for the first refresh and "used"
    // for this one, so an entry describes the token as it was when the request arrived.
    QCOMPARE(refresh(refreshToken).status, 400);
    // Pairs a wrong key with a genuine access token to show that the log judges each header
    // separately, even though the request as a whole is refused with 401.
    QCOMPARE(m_http
                 ->send("GET", QStringLiteral("/auth/v1/user?x=%2Fy"),
                        {{"apikey", "wrong"}, {"Authorization", "Bearer " + accessToken.toLatin1()}})
                 .status,
             401);

    const QList<QJsonObject> entries = m_backend.requests(QStringLiteral("/auth/v1/"));
    // One sign-in, two refreshes and one user request, in the order sent. The indexes below rely
    // on that order.
    QCOMPARE(entries.size(), 4);
    const QJsonObject signInEntry = entries[0];
    QCOMPARE(signInEntry.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    QCOMPARE(signInEntry.value(QStringLiteral("path")).toString(), QStringLiteral("/auth/v1/token"));
    QCOMPARE(signInEntry.value(QStringLiteral("query")).toString(), QStringLiteral("grant_type=password"));
    QCOMPARE(
        signInEntry.value(QStringLiteral("headers")).toObject().value(QStringLiteral("apikey")).toString(),
        QStringLiteral("valid"));
    const QJsonObject signInBody = signInEntry.value(QStringLiteral("body")).toObject();
    QCOMPARE(signInBody.value(QStringLiteral("email")).toString(), m_backend.credentials().email);
    // The e-mail is logged as sent, while the password is replaced by a verdict on it.
    QCOMPARE(signInBody.value(QStringLiteral("password")).toString(), QStringLiteral("valid"));
    QCOMPARE(
        entries[1].value(QStringLiteral("body")).toObject().value(QStringLiteral("refresh_token")).toString(),
        QStringLiteral("valid"));
    QCOMPARE(
        entries[2].value(QStringLiteral("body")).toObject().value(QStringLiteral("refresh_token")).toString(),
        QStringLiteral("used"));
    const QJsonObject userEntry = entries[3];
    // The query is logged as it came over the wire, without the question mark and with %2F not
    // decoded to a slash.
    QCOMPARE(userEntry.value(QStringLiteral("query")).toString(), QStringLiteral("x=%2Fy"));
    const QJsonObject userHeaders = userEntry.value(QStringLiteral("headers")).toObject();
    QCOMPARE(userHeaders.value(QStringLiteral("apikey")).toString(), QStringLiteral("invalid"));
    QCOMPARE(userHeaders.value(QStringLiteral("authorization")).toString(), QStringLiteral("Bearer valid"));
    // True only for an explicit JSON null; a missing key would be undefined and fail. A request
    // without a body must therefore still have the body field in its entry.
    QVERIFY(userEntry.value(QStringLiteral("body")).isNull());

    // No secret appears anywhere in the log file.
    QFile log(m_backend.requestLogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Searches the raw text, so a secret in any field would be found. The refused key "wrong" is
    // included: invalid values must be masked as well. An empty token would be found in any text
    // and fail here too.
    for (const QString &secret : {m_backend.credentials().password, m_backend.credentials().anonKey,
                                  refreshToken, accessToken, QStringLiteral("wrong")})
        QVERIFY2(!text.contains(secret.toUtf8()), qPrintable(secret));
}

void TestBackendServer::controlRejectsUnknownSettings() {
    BackendHttp http(m_backend.url());
    // Puts a known switch next to an unknown one, so that the settings read back below show
    // whether the known one was applied on its own.
    const HttpResult unknown = http.send("POST", QStringLiteral("/_control/config"), {},
                                         R"({"rejectSignIn":true,"noSuchSwitch":1})");
    QCOMPARE(unknown.status, 400);
    // The default of true makes a missing "ok" fail: the field has to be there and be false.
    QCOMPARE(unknown.json().object().value(QStringLiteral("ok")).toBool(true), false);
    // Nothing of a refused change is applied.
    const QJsonObject settings = http.send("GET", QStringLiteral("/_control/config"))
                                     .json()
                                     .object()
                                     .value(QStringLiteral("settings"))
                                     .toObject();
    QCOMPARE(settings.value(QStringLiteral("rejectSignIn")).toBool(), false);
    // Here the setting is known and its value is not accepted, which must be refused with 400 just
    // like an unknown name.
    QCOMPARE(
        http.send("POST", QStringLiteral("/_control/config"), {}, R"({"geminiMode":"sometimes"})").status,
        400);
}

namespace {

// Reads one HTTP response (Content-Length framed) from a blocking socket: status code and body.
std::pair<int, QByteArray> readResponse(QTcpSocket &socket, QByteArray &buffer, QByteArray *head = nullptr) {
    // The buffer may already hold a whole response left over from the last call, in which case
    // nothing is waited for. Each wait lasts up to five seconds, and a timeout or a closed
    // connection ends the loop.
    while (!buffer.contains("\r\n\r\n") && socket.waitForReadyRead(5000))
        buffer += socket.readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // Without a complete header block the status is 0, which matches no expected status, so the
    // caller's comparison fails.
    if (end < 0)
        return {0, {}};
    const QByteArray headText = buffer.left(end);
    qsizetype length = 0;
    for (const QByteArray &line : headText.split('\n')) {
        // Header names are case-insensitive, hence the lower-casing. The 15 is the length of
        // "content-length:", and trimming removes the space after it and the "\r" left by
        // splitting at "\n". Without this header the length stays 0 and the body is empty.
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // The 4 stands for the blank-line sequence after the headers: with 100 bytes of headers and a
    // length of 20, the response is complete at 124 bytes.
    while (buffer.size() < end + 4 + length && socket.waitForReadyRead(5000))
        buffer += socket.readAll();
    const QByteArray body = buffer.mid(end + 4, length);
    // Removes just this response. Bytes of the next one stay for the next call, so all reads from
    // one socket must share one buffer.
    buffer.remove(0, end + 4 + length);
    if (head)
        *head = headText;
    // Takes the second word of the status line, such as 200 from "HTTP/1.1 200 OK". If there is
    // none, value() gives an empty array and the status is 0.
    return {headText.split(' ').value(1).toInt(), body};
}

} // namespace

// Writes its requests byte by byte as plain text on a raw socket, so the test decides where a
// request is split and what shares a write.
void TestBackendServer::httpFraming() {
    const auto &c = m_backend.credentials();
    const QByteArray signInBody = QJsonDocument(QJsonObject{{QStringLiteral("email"), c.email},
                                                            {QStringLiteral("password"), c.password}})
                                      .toJson(QJsonDocument::Compact);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_backend.url().port()));
    QVERIFY(socket.waitForConnected(5000));
    // Two pipelined requests; the second one's body arrives in a later write.
    socket.write("GET /auth/v1/user HTTP/1.1\r\nHost: t\r\napikey: " + c.anonKey.toUtf8() +
                 "\r\n\r\nPOST /auth/v1/token?grant_type=password HTTP/1.1\r\nHost: t\r\napikey: " +
                 c.anonKey.toUtf8() + "\r\nContent-Length: " + QByteArray::number(signInBody.size()) +
                 "\r\n\r\n" + signInBody.left(10));
    // Flushing and waiting sends the first ten bytes of the body off on their own. Content-Length
    // already states the full size, so the server has to keep the unfinished request until the
    // rest arrives.
    socket.flush();
    QTest::qWait(100);
    socket.write(signInBody.mid(10));
    QByteArray buffer;
    // Answers must come in the order of the requests. The first has a key but no bearer token,
    // hence 401, and that refusal must not close the connection, as the sign-in answer follows on
    // it.
    QCOMPARE(readResponse(socket, buffer).first, 401);
    const auto [status, body] = readResponse(socket, buffer);
    QCOMPARE(status, 200);
    QVERIFY(QJsonDocument::fromJson(body).object().contains(QStringLiteral("access_token")));

    // "Connection: close" is honoured: the server answers and hangs up.
    socket.write("GET /nowhere HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
    QByteArray head;
    QCOMPARE(readResponse(socket, buffer, &head).first, 404);
    QVERIFY(head.contains("Connection: close"));
    // The socket may have seen the close while the response was being read. waitForDisconnected()
    // returns false on a socket that is already unconnected, so the state is checked first.
    QVERIFY(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(5000));

    // A request line that is no HTTP gets 400 and the connection ends.
    QTcpSocket garbage;
    garbage.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_backend.url().port()));
    QVERIFY(garbage.waitForConnected(5000));
    garbage.write("NONSENSE\r\n\r\n");
    QByteArray garbageBuffer;
    QCOMPARE(readResponse(garbage, garbageBuffer).first, 400);
    QVERIFY(garbage.state() == QAbstractSocket::UnconnectedState || garbage.waitForDisconnected(5000));
}

// Starts the backend program directly, apart from m_backend, and checks its exit codes and which
// stream it writes to. The path comes from an environment variable; if that names no program that
// can be started, the first wait fails.
void TestBackendServer::commandLine() {
    const QString program = qEnvironmentVariable("QUORVANE_LOCAL_BACKEND");
    QProcess help;
    help.start(program, {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    const QByteArray text = help.readAllStandardOutput();
    // The help text must name the built-in fallback values, so changing one of them in the program
    // means changing this list.
    for (const char *fallback :
         {"local-anon-key", "demo@quorvane.local", "local-demo-password", "local-gemini-key"})
        QVERIFY2(text.contains(fallback), fallback);

    QProcess missing;
    // Port 0 lets the system pick a free port, so a port in use cannot be the cause of the
    // failure; only the catalogue path is bad.
    missing.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                            QStringLiteral("/nonexistent/catalogue.sqlite")});
    // The program has to give up by itself. If it went on to serve requests, this wait would run
    // out after ten seconds and fail.
    QVERIFY(missing.waitForFinished(10000));
    QCOMPARE(missing.exitCode(), 1);
    QVERIFY(missing.readAllStandardOutput().isEmpty()); // no "listening on" line
    QVERIFY(missing.readAllStandardError().contains("cannot load the catalogue"));
}

// Provides a main() with an event loop for sockets and processes but no GUI. The moc file is
// included below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBackendServer)
#include "tst_backend_server.moc"
