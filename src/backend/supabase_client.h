#pragma once

#include "core/result.h"

#include <QDateTime>
#include <QJsonArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <vector>

class HttpService;
class KeyValueStorage;

// The signed-in backend session. Persisted only through KeyValueStorage (the credential store).
struct SupabaseSession {
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt; // UTC
    QDateTime issuedAt;  // UTC, when this client received it; invalid when unknown

    // How long before expiry the token is renewed: the configured margin, but never more than
    // half the token's lifetime, so short-lived tokens are not renewed in a loop.
    [[nodiscard]] qint64 renewLeadMs(qint64 marginMs) const;

    [[nodiscard]] QString toJsonText() const;
    [[nodiscard]] static std::optional<SupabaseSession> fromJsonText(const QString &text);
    [[nodiscard]] bool operator==(const SupabaseSession &) const = default;
};

struct SupabaseClientOptions {
    enum class FlowType { Implicit, Pkce };
    bool autoRefreshToken = true;
    FlowType flowType = FlowType::Implicit;
    bool detectSessionInUrl = true; // a desktop app receives no incoming links
    bool persistSession = true;
    int requestDeadlineMs = 20000;
    // Largest answers read: a table's rows, and a sign-in or refresh answer. A page of eleven
    // offers, each with a logo of up to 1 MB, fits in the rows' limit.
    qint64 maxRowsBytes = 16 * 1024 * 1024;
    qint64 maxSessionBytes = 64 * 1024;
    // A text field of a row longer than this arrives as an empty text (an offer's logo of 50 MB
    // shows as unavailable on its card; the rest of its page shows), and a table answer is read up
    // to maxRowsWireBytes so that such a field can be skipped.
    qint64 maxRowFieldBytes = 1024 * 1024;
    qint64 maxRowsWireBytes = 256 * 1024 * 1024;
    // A token this close to expiry (at most half its lifetime) is refreshed before it is used,
    // and the timer refreshes it this long before it expires.
    int refreshMarginSeconds = 60;
};

// Thin client of the hosted backend: Supabase Auth (password and refresh grants) and PostgREST
// reads. The user never signs in: a service account does, and a session whose refresh is
// rejected is replaced by a new sign-in with that account.
class SupabaseClient : public QObject {
    Q_OBJECT
public:
    SupabaseClient(HttpService &http, KeyValueStorage &storage, QObject *parent = nullptr);

    // Keeps the address, key and options and restores the session persisted for this backend (no
    // network request). The address must be https, or plain http to this computer.
    void initialize(const QUrl &url, const QString &anonKey, const SupabaseClientOptions &options,
                    QObject *context, std::function<void(Result<Done>)> done);
    [[nodiscard]] bool isInitialized() const { return m_url.isValid() && !m_url.isEmpty(); }
    [[nodiscard]] bool hasSession() const { return m_session.has_value(); }
    [[nodiscard]] std::optional<SupabaseSession> session() const { return m_session; }

    // The account used to sign in again when the session is gone or its refresh was rejected.
    void setServiceAccount(const QString &email, const QString &password);
    // Password grant; on success the session is kept and persisted.
    void signInWithPassword(const QString &email, const QString &password, QObject *context,
                            std::function<void(Result<Done>)> done);

    // GET /rest/v1/<table>?<query> with the key and the session's bearer token; the rows of a
    // JSON array. The token is refreshed first when it is about to expire.
    void selectRows(const QString &table, const QUrlQuery &query, QObject *context,
                    std::function<void(Result<QJsonArray>)> done);

    // Where the session of the backend at `url` with public key `anonKey` is stored: a session
    // belongs to the backend that issued it and is never sent to another one.
    [[nodiscard]] static QString sessionStorageKey(const QUrl &url, const QString &anonKey);

signals:
    void sessionChanged();

private:
    using AuthWaiter = std::function<void(std::optional<Failure>)>;
    void tokenGrant(const QString &grantType, const QJsonObject &body, QObject *context,
                    std::function<void(Result<Done>)> done);
    void withFreshToken(AuthWaiter ready);
    void renewSession(AuthWaiter ready);
    void signInAsServiceAccount();
    void sendSelect(const QString &table, const QUrlQuery &query, QPointer<QObject> guard,
                    std::function<void(Result<QJsonArray>)> done, bool mayRenew);
    void refreshSession();
    void finishAuth(std::optional<Failure> failure);
    void adoptSession(SupabaseSession session);
    void dropSession();
    void scheduleRefresh();
    [[nodiscard]] QNetworkRequest request(const QUrl &url, bool withBearer) const;

    HttpService &m_http;
    KeyValueStorage &m_storage;
    QUrl m_url;
    QString m_anonKey;
    QString m_sessionKey; // storage key of this backend's session
    SupabaseClientOptions m_options;
    QString m_email;
    QString m_password;
    std::optional<SupabaseSession> m_session;
    bool m_authInFlight = false;
    std::vector<AuthWaiter> m_authWaiters;
    QTimer m_refreshTimer;
};
