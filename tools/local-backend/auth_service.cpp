/*
 * Plays the sign-in side of a backend for one fixed account, with all state in memory. Both grants
 * end in issueSession, which signs an access token and records the session in m_sessions and the
 * refresh token in m_refreshTokens. checkAuthorization judges a later request from the header, the
 * secret and the clock alone, while user() also asks m_sessions whether the session is still
 * active. A refresh keeps the session id and swaps the token; logout and the replay of a used
 * token switch the session off.
 */
#include "auth_service.h"

#include "json_text.h"
#include "test_switches.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUuid>

namespace {

// The form JWT uses for its parts: a 32-byte signature becomes 43 characters, without padding.
constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

QString isoNow() {
    return QDateTime::currentDateTimeUtc()
        .toString(Qt::ISODateWithMs)
        .replace(u'Z', QStringLiteral("+00:00"));
}

// The scheme is matched without regard to case. Anything else gives an empty token, which still
// splits into one part, so callers report it as malformed with 1 part.
QByteArray bearerToken(const QByteArray &authorization) {
    const QByteArray value = authorization.trimmed();
    if (value.size() < 7 || value.left(7).toLower() != "bearer ")
        return {};
    return value.mid(7).trimmed();
}

// Compares without an early exit, so timing does not tell how much of a signature matched.
bool sameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

JsonReply authError(int status, const QString &code, const QString &message) {
    return {status, JsonText::ObjectWriter()
                        .raw(u"code", JsonText::string(code))
                        .raw(u"message", JsonText::string(message))
                        .text()};
}

// Keeps a reference to switches, so that object must outlive this one, and a change to it shows in
// the next call.
AuthService::AuthService(QString email, QString password, const TestSwitches &switches)
    : m_email(std::move(email))
    , m_password(std::move(password))
    , m_createdAt(isoNow())
    , m_secret(randomBytes(32))
    , m_switches(switches) {
    // A stable user id for the account, the same in every run.
    static const QUuid ns = QUuid::fromString(QStringLiteral("{5b0c6f3e-9a1d-4c53-8f6e-2d7a1e4b9c10}"));
    // A version 5 UUID is a hash of namespace and name, hence the same email gives the same id.
    // Lowercasing matches passwordGrant, which ignores case in the email too.
    m_userId = QUuid::createUuidV5(ns, m_email.toLower()).toString(QUuid::WithoutBraces);
}

QByteArray AuthService::sign(const QByteArray &signingInput) const {
    return QMessageAuthenticationCode::hash(signingInput, m_secret, QCryptographicHash::Sha256)
        .toBase64(base64Url);
}

QJsonObject AuthService::userJson() const {
    return QJsonObject{
        {QStringLiteral("id"), m_userId},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), m_email},
        {QStringLiteral("email_confirmed_at"), m_createdAt},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("confirmed_at"), m_createdAt},
        {QStringLiteral("last_sign_in_at"), isoNow()},
        {QStringLiteral("app_metadata"),
         QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                     {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
        {QStringLiteral("user_metadata"), QJsonObject()},
        {QStringLiteral("identities"), QJsonArray()},
        {QStringLiteral("created_at"), m_createdAt},
        {QStringLiteral("updated_at"), m_createdAt},
        {QStringLiteral("is_anonymous"), false},
    };
}

JsonReply AuthService::issueSession(const QString &sessionId) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // With a lifetime of 60 and now at 1000, exp is 1060. A lifetime of 0 yields a token that
    // checkAuthorization already reports as expired.
    const qint64 expiresAt = now + m_switches.tokenLifetimeSeconds;
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QJsonObject payload{
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("exp"), expiresAt},
        {QStringLiteral("iat"), now},
        {QStringLiteral("sub"), m_userId},
        {QStringLiteral("email"), m_email},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("amr"), QJsonArray{QJsonObject{{QStringLiteral("method"), QStringLiteral("password")},
                                                       {QStringLiteral("timestamp"), now}}}},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("is_anonymous"), false},
        // Keeps every issued token distinct, even two issued within one second.
        {QStringLiteral("jti"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
    };
    // The signature covers these exact encoded bytes. checkAuthorization signs the received parts
    // again and does not rebuild the JSON, so key order does not matter.
    const QByteArray signingInput = QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(base64Url) +
                                    '.' +
                                    QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64(base64Url);
    const QByteArray accessToken = signingInput + '.' + sign(signingInput);
    const QString refreshToken = QString::fromLatin1(randomBytes(16).toBase64(base64Url));
    // The new token starts unused and carries its session id, which is how a later replay or
    // logout finds the tokens of one session.
    m_refreshTokens.insert(refreshToken, RefreshToken{sessionId, false});
    m_sessions.insert(sessionId, true);

    const QByteArray body = JsonText::ObjectWriter()
                                .raw(u"access_token", JsonText::string(QString::fromLatin1(accessToken)))
                                .raw(u"token_type", JsonText::string(u"bearer"))
                                .raw(u"expires_in", JsonText::number(m_switches.tokenLifetimeSeconds))
                                .raw(u"expires_at", JsonText::number(static_cast<double>(expiresAt)))
                                .raw(u"refresh_token", JsonText::string(refreshToken))
                                .add(u"user", userJson())
                                .text();
    return {200, body};
}

JsonReply AuthService::passwordGrant(const QJsonObject &body) {
    // A field that is absent or not a string reads as an empty string. The email is trimmed but
    // the password is not, since spaces may belong to it.
    const QString email = body.value(QStringLiteral("email")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty())
        return authError(400, QStringLiteral("validation_failed"), QStringLiteral("missing email or phone"));
    if (m_switches.rejectSignIn || email.compare(m_email, Qt::CaseInsensitive) != 0 || password != m_password)
        return authError(400, QStringLiteral("invalid_credentials"),
                         QStringLiteral("Invalid login credentials"));
    return issueSession(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

JsonReply AuthService::refreshGrant(const QJsonObject &body) {
    const QString token = body.value(QStringLiteral("refresh_token")).toString();
    if (token.isEmpty())
        return authError(400, QStringLiteral("validation_failed"), QStringLiteral("Refresh Token required"));
    // The state must be known before the lookup below: operator[] on the hash would insert an
    // entry for an unknown token.
    const RefreshTokenState state = checkRefreshToken(token);
    // The rejectRefresh switch returns before anything is marked, so a valid token stays usable
    // once the switch is off.
    if (m_switches.rejectRefresh || state == RefreshTokenState::Unknown)
        return authError(400, QStringLiteral("refresh_token_not_found"),
                         QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    RefreshToken &entry = m_refreshTokens[token];
    if (state == RefreshTokenState::Used) {
        // Reuse of a rotated token revokes the whole session, as GoTrue does.
        m_sessions.insert(entry.sessionId, false);
        // Example: A was rotated to B, then A comes again. B is marked used as well, so the client
        // holding B is refused on its next refresh and must sign in again.
        for (auto &t : m_refreshTokens) {
            if (t.sessionId == entry.sessionId)
                t.used = true;
        }
        return authError(400, QStringLiteral("refresh_token_already_used"),
                         QStringLiteral("Invalid Refresh Token: Already Used"));
    }
    // The spent entry stays in the hash; without it a replay would look like an unknown token and
    // would not revoke the session.
    entry.used = true;
    return issueSession(entry.sessionId);
}

// A pure lookup: constFind adds no entry. The router also calls this while logging, so it must not
// mark or rotate anything.
AuthService::RefreshTokenState AuthService::checkRefreshToken(const QString &token) const {
    if (token.isEmpty())
        return RefreshTokenState::Missing;
    const auto it = m_refreshTokens.constFind(token);
    if (it == m_refreshTokens.constEnd())
        return RefreshTokenState::Unknown;
    return it->used ? RefreshTokenState::Used : RefreshTokenState::Valid;
}

// The first failing check decides the state. m_sessions is not consulted: a token of a signed-out
// session is still Valid here until it expires, and user() makes that extra check.
AuthService::TokenState AuthService::checkAuthorization(const QByteArray &authorization,
                                                        QJsonObject *claims) const {
    if (authorization.isEmpty())
        return TokenState::Missing;
    const QByteArray token = bearerToken(authorization);
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return TokenState::Malformed;
    // Verifying before decoding means the payload parsed below was written by issueSession. The
    // header part is not decoded, so its alg value has no influence.
    if (!sameBytes(sign(parts[0] + '.' + parts[1]), parts[2]))
        return TokenState::BadSignature;
    const QJsonObject payload =
        QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
    if (claims)
        *claims = payload;
    // A payload without a numeric exp reads as 0 and counts as expired. The clock is taken in
    // milliseconds, so exp 1060 is valid at 1059.999 and expired at 1060.000.
    const double exp = payload.value(QStringLiteral("exp")).toDouble(0);
    if (exp <= static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0)
        return TokenState::Expired;
    return TokenState::Valid;
}

// The header is needed just for the part count in the Malformed message: "Bearer a.b" reports 2, a
// header without the bearer scheme 1.
JsonReply AuthService::postgrestTokenError(TokenState state, const QByteArray &authorization) {
    QString code;
    QString message;
    switch (state) {
    case TokenState::Missing:
        code = QStringLiteral("PGRST302");
        message = QStringLiteral("Anonymous access is disabled");
        break;
    case TokenState::Malformed:
        code = QStringLiteral("PGRST301");
        message = QStringLiteral("Expected 3 parts in JWT; got %1")
                      .arg(bearerToken(authorization).split('.').size());
        break;
    case TokenState::BadSignature:
        code = QStringLiteral("PGRST301");
        message = QStringLiteral("JWSError JWSInvalidSignature");
        break;
    case TokenState::Expired:
        code = QStringLiteral("PGRST303");
        message = QStringLiteral("JWT expired");
        break;
    case TokenState::Valid:
        return {200, {}};
    }
    return {401, JsonText::ObjectWriter()
                     .raw(u"code", JsonText::string(code))
                     .raw(u"details", "null")
                     .raw(u"hint", "null")
                     .raw(u"message", JsonText::string(message))
                     .text()};
}

JsonReply AuthService::user(const QByteArray &authorization) const {
    QJsonObject claims;
    switch (checkAuthorization(authorization, &claims)) {
    case TokenState::Missing:
        return authError(401, QStringLiteral("no_authorization"),
                         QStringLiteral("This endpoint requires a Bearer token"));
    case TokenState::Malformed:
    case TokenState::BadSignature:
        return authError(403, QStringLiteral("bad_jwt"),
                         QStringLiteral("invalid JWT: unable to parse or verify signature"));
    case TokenState::Expired:
        return authError(403, QStringLiteral("bad_jwt"),
                         QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid "
                                        "claims: token is expired"));
    case TokenState::Valid:
        break;
    }
    // value() gives false for an id that is not in the hash, so a revoked session and an unknown
    // one get the same answer.
    if (!m_sessions.value(claims.value(QStringLiteral("session_id")).toString()))
        return authError(403, QStringLiteral("session_not_found"),
                         QStringLiteral("Session from session_id claim in JWT does not exist"));
    return {200, JsonText::compact(userJson())};
}

JsonReply AuthService::logout(const QByteArray &authorization) {
    QJsonObject claims;
    const TokenState state = checkAuthorization(authorization, &claims);
    // user() runs the same check and builds the error for this state, which keeps the two
    // endpoints' answers alike.
    if (state != TokenState::Valid)
        return user(authorization);
    const QString sessionId = claims.value(QStringLiteral("session_id")).toString();
    m_sessions.insert(sessionId, false);
    // Erasing, unlike the marking in refreshGrant, makes a later refresh answer
    // refresh_token_not_found instead of refresh_token_already_used. erase() returns the next
    // entry, so the iterator is advanced in the other branch alone.
    for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end();) {
        if (it->sessionId == sessionId)
            it = m_refreshTokens.erase(it);
        else
            ++it;
    }
    return {204, {}};
}
