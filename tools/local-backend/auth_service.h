#pragma once

#include "json_text.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

struct TestSwitches;

// The Supabase Auth (GoTrue) subset: password and refresh-token grants issuing HS256 JWT access
// tokens signed with a secret made at start-up, refresh-token rotation with reuse detection, the
// current user and sign-out. Tokens do not survive a restart, as after a secret rotation.
class AuthService {
public:
    enum class TokenState { Missing, Malformed, BadSignature, Expired, Valid };
    enum class RefreshTokenState { Missing, Unknown, Used, Valid };

    AuthService(QString email, QString password, const TestSwitches &switches);

    [[nodiscard]] JsonReply passwordGrant(const QJsonObject &body);
    [[nodiscard]] JsonReply refreshGrant(const QJsonObject &body);
    [[nodiscard]] JsonReply user(const QByteArray &authorization) const;
    [[nodiscard]] JsonReply logout(const QByteArray &authorization);

    // The state of an "Authorization: Bearer <jwt>" header value; `claims` gets the payload of a
    // token that is well-formed and correctly signed.
    [[nodiscard]] TokenState checkAuthorization(const QByteArray &authorization,
                                                QJsonObject *claims = nullptr) const;
    [[nodiscard]] RefreshTokenState checkRefreshToken(const QString &token) const;
    [[nodiscard]] bool isPassword(const QString &password) const { return password == m_password; }

    // PostgREST's 401 answer to a rejected "Authorization" header.
    [[nodiscard]] static JsonReply postgrestTokenError(TokenState state, const QByteArray &authorization);

private:
    struct RefreshToken {
        QString sessionId;
        bool used = false;
    };

    [[nodiscard]] JsonReply issueSession(const QString &sessionId);
    [[nodiscard]] QByteArray sign(const QByteArray &signingInput) const;
    [[nodiscard]] QJsonObject userJson() const;

    QString m_email;
    QString m_password;
    QString m_userId;
    QString m_createdAt;
    QByteArray m_secret;
    const TestSwitches &m_switches;
    QHash<QString, RefreshToken> m_refreshTokens;
    QHash<QString, bool> m_sessions; // session id -> still active (false once revoked)
};

// GoTrue's error body, in the shape the app's client reads: {"code": ..., "message": ...}.
[[nodiscard]] JsonReply authError(int status, const QString &code, const QString &message);
