/*
 * Sends each HTTP request by its decoded path to the auth, table or assistant handler and passes
 * the result back at once or after a set delay. Auth and table requests must first pass the apikey
 * check, and table reads also need a valid access token, judged by m_auth. The handlers share
 * m_switches: a control POST changes it, and the requests that follow see the new delays and
 * forced errors. Outside the control path, a request is logged before it is handled, with known
 * secrets replaced by a verdict or a mask.
 */
#include "backend_router.h"

#include "catalogue.h"
#include "json_text.h"
#include "request_log.h"
#include "rest_query.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QByteArray maskedWord = "masked";

// Query parameters whose values are secrets; the log keeps their names only.
bool isSecretParameter(const QByteArray &encodedName) {
    // Decoding and lowercasing first lets %6Bey and KEY match key as well.
    const QByteArray name = QByteArray::fromPercentEncoding(encodedName).toLower();
    return name == "key" || name == "apikey" || name == "access_token" || name == "refresh_token";
}

// Works on the encoded text, so order, duplicates and escapes stay as sent: key=abc&alt=sse
// becomes key=masked&alt=sse.
QString maskedQuery(const QByteArray &query) {
    QList<QByteArray> pairs = query.split('&');
    for (QByteArray &pair : pairs) {
        const qsizetype eq = pair.indexOf('=');
        if (eq >= 0 && isSecretParameter(pair.left(eq)))
            pair = pair.left(eq + 1) + maskedWord;
    }
    return QString::fromUtf8(query.isEmpty() ? QByteArray() : pairs.join('&'));
}

QString word(AuthService::TokenState state) {
    switch (state) {
    case AuthService::TokenState::Valid:
        return QStringLiteral("valid");
    case AuthService::TokenState::Expired:
        return QStringLiteral("expired");
    // Missing, Malformed and BadSignature all log as invalid.
    default:
        return QStringLiteral("invalid");
    }
}

QString word(AuthService::RefreshTokenState state) {
    switch (state) {
    case AuthService::RefreshTokenState::Valid:
        return QStringLiteral("valid");
    case AuthService::RefreshTokenState::Used:
        return QStringLiteral("used");
    default:
        return QStringLiteral("unknown");
    }
}

// The body Supabase's API gateway answers with, before a request reaches a service.
JsonReply gatewayError(int status, const QString &message, const QString &hint = {}) {
    JsonText::ObjectWriter body;
    body.raw(u"message", JsonText::string(message));
    if (!hint.isEmpty())
        body.raw(u"hint", JsonText::string(hint));
    return {status, body.text()};
}

} // namespace

// Members are initialised in the order the header declares them: m_credentials and m_switches must
// stay before m_auth and m_gemini, which are built from them. The catalogue is held by reference
// and must outlive the router.
BackendRouter::BackendRouter(BackendCredentials credentials, const Catalogue &catalogue, QObject *parent)
    : QObject(parent)
    , m_credentials(std::move(credentials))
    , m_catalogue(catalogue)
    , m_auth(m_credentials.email, m_credentials.password, m_switches)
    , m_gemini(m_credentials.geminiKey, m_switches) {}

void BackendRouter::handle(const HttpRequest &request, HttpExchange *exchange) {
    const QString path = QUrl::fromPercentEncoding(request.path);
    // Handled ahead of the log and the apikey check, so a test can change switches without a key
    // and without adding an entry.
    if (path == u"/_control/config") {
        handleControl(request, exchange);
        return;
    }
    // The entry has to be written before dispatch: a refresh token is logged as valid here,
    // whereas refreshGrant would already have marked it used.
    if (m_log)
        m_log->append(logEntry(request));
    if (path.startsWith(u"/auth/v1/")) {
        handleAuth(request, exchange);
        return;
    }
    if (path.startsWith(u"/rest/v1/")) {
        handleRest(request, exchange);
        return;
    }
    if (path.startsWith(u"/v1beta/")) {
        m_gemini.handle(request, path, exchange);
        return;
    }
    respondAfter(exchange, 0, gatewayError(404, QStringLiteral("no Route matched with those values")));
}

void BackendRouter::respondAfter(HttpExchange *exchange, int delayMs, const JsonReply &reply,
                                 const HttpHeaders &headers) {
    // Captures reply and headers by value, because with a delay the lambda runs after the caller's
    // objects are gone.
    const auto send = [exchange, reply, headers] {
        if (reply.status == 204)
            exchange->respond(204, QByteArray(), QByteArray(), headers);
        else
            exchange->respondJson(reply.status, reply.body, headers);
    };
    // Zero or less answers before this function returns. Otherwise exchange is the timer's context
    // object, so the lambda is not run if exchange is destroyed first.
    if (delayMs <= 0)
        send();
    else
        QTimer::singleShot(delayMs, exchange, send);
}

// A caller must return at once on false, or the exchange would be answered twice.
bool BackendRouter::checkApiKey(const HttpRequest &request, HttpExchange *exchange) const {
    if (!request.hasHeader("apikey")) {
        respondAfter(exchange, 0,
                     gatewayError(401, QStringLiteral("No API key found in request"),
                                  QStringLiteral("No `apikey` request header or url param was found.")));
        return false;
    }
    if (QString::fromUtf8(request.header("apikey")) != m_credentials.anonKey) {
        respondAfter(
            exchange, 0,
            gatewayError(401, QStringLiteral("Invalid API key"),
                         QStringLiteral("Double check your Supabase `anon` or `service_role` API key.")));
        return false;
    }
    return true;
}

void BackendRouter::handleControl(const HttpRequest &request, HttpExchange *exchange) {
    // Test switches change how the server treats everyone, so only local peers may set them.
    if (!request.peer.isLoopback()) {
        exchange->respondJson(403,
                              R"({"ok":false,"error":"control requests are accepted from loopback only"})");
        return;
    }
    // Reads m_switches when called, so a reply after merge() shows the new settings. An empty
    // error text means ok. It answers the exchange directly, so the test delays do not slow
    // control requests.
    const auto answer = [this, exchange](int status, const QString &error) {
        QJsonObject o{{QStringLiteral("ok"), error.isEmpty()},
                      {QStringLiteral("settings"), m_switches.toJson()}};
        if (!error.isEmpty())
            o.insert(QStringLiteral("error"), error);
        exchange->respondJson(status, QJsonDocument(o).toJson(QJsonDocument::Compact));
    };
    if (request.method == "GET") {
        answer(200, QString());
        return;
    }
    if (request.method != "POST") {
        answer(405, QStringLiteral("use GET or POST"));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (!doc.isObject()) {
        answer(400, QStringLiteral("the body must be a JSON object"));
        return;
    }
    QString error;
    if (!m_switches.merge(doc.object(), &error)) {
        answer(400, error);
        return;
    }
    answer(200, QString());
}

void BackendRouter::handleAuth(const HttpRequest &request, HttpExchange *exchange) {
    if (!checkApiKey(request, exchange))
        return;
    const QString path = QUrl::fromPercentEncoding(request.path);
    // Applies to answers that come from m_auth. The service call itself runs at once and just the
    // reply waits: with a delay of 500 ms, a logout has revoked the session 500 ms before the
    // client hears of it.
    const int delay = m_switches.authDelayMs;
    if (path == u"/auth/v1/user" && request.method == "GET") {
        respondAfter(exchange, delay, m_auth.user(request.header("authorization")));
        return;
    }
    if (path == u"/auth/v1/logout" && request.method == "POST") {
        respondAfter(exchange, delay, m_auth.logout(request.header("authorization")));
        return;
    }
    // The user and logout paths with another method end up here too and get 404; the 405 below is
    // for token alone.
    if (path != u"/auth/v1/token") {
        respondAfter(exchange, 0, authError(404, QStringLiteral("not_found"), QStringLiteral("Not Found")));
        return;
    }
    if (request.method != "POST") {
        respondAfter(
            exchange, 0,
            authError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method Not Allowed")));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (!doc.isObject()) {
        respondAfter(
            exchange, 0,
            authError(
                400, QStringLiteral("bad_json"),
                QStringLiteral("Could not parse request body as JSON: %1").arg(parseError.errorString())));
        return;
    }
    const QUrlQuery query(QString::fromUtf8(request.query));
    // The grant type is taken from the query, as in token?grant_type=password, and the credentials
    // from the body. An absent one reads as an empty string and is refused as unsupported.
    const QString grant = query.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded);
    if (grant == u"password")
        respondAfter(exchange, delay, m_auth.passwordGrant(doc.object()));
    else if (grant == u"refresh_token")
        respondAfter(exchange, delay, m_auth.refreshGrant(doc.object()));
    else
        respondAfter(
            exchange, 0,
            authError(400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type")));
}

void BackendRouter::handleRest(const HttpRequest &request, HttpExchange *exchange) {
    if (!checkApiKey(request, exchange))
        return;
    // Drops the 9 characters of the prefix: /rest/v1/items gives items.
    const QString tableName = QUrl::fromPercentEncoding(request.path).mid(QStringLiteral("/rest/v1/").size());
    HttpHeaders headers;
    // tableRead fills headers on success alone; its errors go out without Content-Range but with
    // the same delay.
    const JsonReply reply = tableRead(request, tableName, &headers);
    respondAfter(exchange, m_switches.restDelayMs, reply, headers);
}

// The order of the checks decides which error a request gets: token, table name, method, forced
// error, query, then the read itself.
JsonReply BackendRouter::tableRead(const HttpRequest &request, const QString &tableName,
                                   HttpHeaders *headers) {
    const QByteArray authorization = request.header("authorization");
    const AuthService::TokenState token = m_auth.checkAuthorization(authorization);
    if (token != AuthService::TokenState::Valid)
        return AuthService::postgrestTokenError(token, authorization);

    const CatalogueTable *table = m_catalogue.table(tableName);
    if (!table)
        return postgrestError(
            404, QStringLiteral("PGRST205"),
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(tableName));
    if (request.method != "GET")
        return postgrestError(
            405, QStringLiteral("PGRST117"),
            QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(request.method)));

    // A reference, because the count is written back into m_switches. Standing after the token,
    // table and method checks, a forced error is not used up by a request those would refuse.
    RestErrorSwitch &injected = m_switches.restError;
    if (!injected.table.isEmpty() && (injected.table == u"*" || injected.table == tableName)) {
        // Built before the reset below, which replaces the status, code and message it needs.
        const JsonReply reply = postgrestError(injected.status, injected.code, injected.message);
        // With times at 2, the first request leaves 1, the second reaches 0 and restores the
        // default switch. With 0 the count is not touched and the error repeats until the switch
        // is changed.
        if (injected.times > 0 && --injected.times == 0)
            injected = RestErrorSwitch();
        return reply;
    }

    auto parsed = parseTableRead(*table, request.query);
    if (const auto *error = std::get_if<JsonReply>(&parsed))
        return *error;
    CatalogueRead &read = std::get<CatalogueRead>(parsed);
    // Set from the test switch after parsing; the query has no say in it.
    read.shuffleTies = m_switches.tieOrder == u"shuffled";
    int rows = 0;
    QString error;
    const auto body = m_catalogue.read(read, &rows, &error);
    if (!body) {
        qWarning("local-backend: catalogue read failed: %s", qPrintable(error));
        return postgrestError(500, QStringLiteral("XX000"),
                              QStringLiteral("internal error reading the catalogue"));
    }
    // PostgREST's range of the rows answered, e.g. "11-13/*"; "*/*" for none.
    const QByteArray range =
        rows == 0 ? QByteArray("*/*")
                  : QByteArray::number(read.offset) + '-' + QByteArray::number(read.offset + rows - 1) + "/*";
    headers->append({"Content-Range", range});
    return {200, *body};
}

QJsonObject BackendRouter::logEntry(const HttpRequest &request) const {
    QJsonObject headers;
    for (const auto &[name, value] : request.headers) {
        // Secrets become a verdict, so a test can assert which kind of key or token was sent. An
        // authorization value is written with the Bearer prefix whatever its scheme: "Basic abc"
        // becomes "Bearer invalid".
        QString text;
        if (name == "apikey")
            text = QString::fromUtf8(value) == m_credentials.anonKey ? QStringLiteral("valid")
                                                                     : QStringLiteral("invalid");
        else if (name == "x-goog-api-key")
            text = QString::fromUtf8(value) == m_credentials.geminiKey ? QStringLiteral("valid")
                                                                       : QStringLiteral("invalid");
        else if (name == "authorization")
            text = QStringLiteral("Bearer ") + word(m_auth.checkAuthorization(value));
        else if (name == "cookie" || name == "proxy-authorization")
            text = QString::fromLatin1(maskedWord);
        else
            text = QString::fromUtf8(value);
        const QString key = QString::fromLatin1(name);
        // A JSON object holds one value per name, so a header sent twice is joined: a and b become
        // "a, b".
        headers.insert(
            key, headers.contains(key) ? headers.value(key).toString() + QStringLiteral(", ") + text : text);
    }

    QJsonValue body;
    if (!request.body.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(request.body);
        if (doc.isObject()) {
            QJsonObject o = doc.object();
            if (o.contains(QStringLiteral("password")))
                o.insert(QStringLiteral("password"),
                         m_auth.isPassword(o.value(QStringLiteral("password")).toString())
                             ? QStringLiteral("valid")
                             : QStringLiteral("invalid"));
            // Gives the token's state at this moment; an empty token is logged as unknown.
            if (o.contains(QStringLiteral("refresh_token")))
                o.insert(QStringLiteral("refresh_token"),
                         word(m_auth.checkRefreshToken(o.value(QStringLiteral("refresh_token")).toString())));
            body = o;
        } else if (doc.isArray()) {
            body = doc.array();
        } else {
            body = QString::fromUtf8(request.body);
        }
    }
    // The path is logged as sent, still percent-encoded, unlike the decoded one that handle()
    // routes by.
    QJsonObject entry{
        {QStringLiteral("method"), QString::fromLatin1(request.method)},
        {QStringLiteral("path"), QString::fromUtf8(request.path)},
        {QStringLiteral("query"), maskedQuery(request.query)},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("body"), body},
    };
    // Assistant requests carry no secret in their body and are logged whole; the digest of the
    // bytes as sent lets a test tell two requests apart that parse the same.
    if (request.path.startsWith("/v1beta/") && !request.body.isEmpty())
        entry.insert(
            QStringLiteral("bodySha256"),
            QString::fromLatin1(QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex()));
    return entry;
}
