/*
 * Keeps one backend session usable and reads table rows with it. initialize() sets the address and
 * key and may restore a stored session; selectRows() then obtains a usable token, sends the GET
 * and renews the session once if the answer is 401. Renewals, whether started by the timer, an
 * ageing token or a refused one, share a single exchange: m_authInFlight marks it, m_authWaiters
 * collects the callers and finishAuth() releases them together. A new session enters through
 * adoptSession(). The service account must be set before a read that finds no session.
 */
#include "backend/supabase_client.h"

#include "backend/key_value_storage.h"
#include "core/http_service.h"
#include "core/json_string_cap.h"
#include "core/logging.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

QString SupabaseSession::toJsonText() const {
    // Times are stored as whole seconds since the epoch. An unknown issue time is written as 0,
    // which fromJsonText() turns back into an invalid date.
    const QJsonObject o{{QStringLiteral("access_token"), accessToken},
                        {QStringLiteral("refresh_token"), refreshToken},
                        {QStringLiteral("expires_at"), expiresAt.toSecsSinceEpoch()},
                        {QStringLiteral("issued_at"), issuedAt.isValid() ? issuedAt.toSecsSinceEpoch() : 0}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<SupabaseSession> SupabaseSession::fromJsonText(const QString &text) {
    // Text that is not a JSON object gives an empty object here, so it ends in the nullopt below
    // through its empty tokens.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    SupabaseSession s;
    s.accessToken = o.value(QStringLiteral("access_token")).toString();
    s.refreshToken = o.value(QStringLiteral("refresh_token")).toString();
    const qint64 expiresAt = o.value(QStringLiteral("expires_at")).toInteger();
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty() || expiresAt <= 0)
        return std::nullopt;
    s.expiresAt = QDateTime::fromSecsSinceEpoch(expiresAt, Qt::UTC);
    const qint64 issuedAt = o.value(QStringLiteral("issued_at")).toInteger();
    // A missing issue time, or one after the expiry, does not reject the session; issuedAt stays
    // invalid and renewLeadMs() then uses the full margin.
    if (issuedAt > 0 && issuedAt <= expiresAt)
        s.issuedAt = QDateTime::fromSecsSinceEpoch(issuedAt, Qt::UTC);
    return s;
}

qint64 SupabaseSession::renewLeadMs(qint64 marginMs) const {
    if (!issuedAt.isValid())
        return marginMs;
    // With a margin of 60 s, a token living 3600 s is renewed 60 s ahead, and one living 80 s only
    // 40 s ahead.
    return std::min(marginMs, issuedAt.msecsTo(expiresAt) / 2);
}

namespace {
std::optional<SupabaseSession> sessionFromGrant(const QByteArray &body) {
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    SupabaseSession s;
    s.accessToken = o.value(QStringLiteral("access_token")).toString();
    s.refreshToken = o.value(QStringLiteral("refresh_token")).toString();
    const qint64 expiresAt = o.value(QStringLiteral("expires_at")).toInteger();
    const qint64 expiresIn = o.value(QStringLiteral("expires_in")).toInteger();
    // Either form of expiry is enough, but both tokens are required: without a refresh token the
    // session could not be renewed.
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty() || (expiresAt <= 0 && expiresIn <= 0))
        return std::nullopt;
    s.issuedAt = QDateTime::currentDateTimeUtc();
    // The relative lifetime is preferred. Counted from the local clock, it stays comparable with
    // later local readings even when the server's clock differs.
    s.expiresAt =
        expiresIn > 0 ? s.issuedAt.addSecs(expiresIn) : QDateTime::fromSecsSinceEpoch(expiresAt, Qt::UTC);
    return s;
}
} // namespace

SupabaseClient::SupabaseClient(HttpService &http, KeyValueStorage &storage, QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_storage(storage) {
    m_refreshTimer.setSingleShot(true);
    // Renew ahead of expiry, whatever a precise clock reading would say at the moment it fires.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        // An exchange already running covers this renewal. Otherwise the flag is set here, because
        // refreshSession() does not set it, and reads that arrive meanwhile queue up in
        // renewSession().
        if (!m_session || m_authInFlight)
            return;
        m_authInFlight = true;
        refreshSession();
    });
}

void SupabaseClient::initialize(const QUrl &url, const QString &anonKey, const SupabaseClientOptions &options,
                                QObject *context, std::function<void(Result<Done>)> done) {
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        done(Failure{QStringLiteral("The backend address is not a valid URL."), QStringLiteral("config")});
        return;
    }
    if (!HttpService::isAllowedServiceUrl(url)) {
        done(Failure{QStringLiteral("The backend address must be an https address."),
                     QStringLiteral("config")});
        return;
    }
    m_url = url;
    m_anonKey = anonKey;
    m_sessionKey = sessionStorageKey(url, anonKey);
    m_options = options;
    // Without persistence there is nothing to load, so the callback runs before this call returns.
    // Otherwise callers should wait for it before reading rows, since the stored session may
    // arrive later.
    if (!options.persistSession) {
        done(Done{});
        return;
    }
    QPointer<QObject> guard(context);
    // The client itself is the context of this read, so the session is restored even if the
    // caller's context is gone; the guard only decides whether the callback runs.
    m_storage.read(m_sessionKey, this, [this, guard, done](std::optional<QString> text) {
        if (text) {
            if (auto s = SupabaseSession::fromJsonText(*text)) {
                m_session = std::move(*s);
                scheduleRefresh();
                qCInfo(lcBackend) << "restored the stored backend session";
                emit sessionChanged();
            }
        }
        // Success is reported even when nothing readable was stored; the first read then signs in.
        if (guard)
            done(Done{});
    });
}

QString SupabaseClient::sessionStorageKey(const QUrl &url, const QString &anonKey) {
    // The address without a trailing slash, query or user info, and a digest of the key (the key
    // itself is public, but a short digest keeps the entry name readable).
    QString address = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo |
                                   QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)
                          .toString();
    // Sixteen hex digits are the first 64 bits of the digest. Any change to how this key is built
    // leaves sessions stored under the former key unfound.
    const QByteArray digest =
        QCryptographicHash::hash(anonKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("supabase.session ") + address + u' ' + QString::fromLatin1(digest);
}

// Only remembers the account; no request is sent until a sign-in is needed.
void SupabaseClient::setServiceAccount(const QString &email, const QString &password) {
    m_email = email;
    m_password = password;
}

QNetworkRequest SupabaseClient::request(const QUrl &url, bool withBearer) const {
    QNetworkRequest r(url);
    r.setRawHeader("apikey", m_anonKey.toUtf8());
    r.setRawHeader("Accept", "application/json");
    // Token grants pass false and identify themselves by the key and their body alone, so an
    // expired token is not sent along with them.
    if (withBearer && m_session)
        r.setRawHeader("Authorization", "Bearer " + m_session->accessToken.toUtf8());
    r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return r;
}

void SupabaseClient::tokenGrant(const QString &grantType, const QJsonObject &body, QObject *context,
                                std::function<void(Result<Done>)> done) {
    QUrl url = m_url;
    // A trailing slash is dropped before the path is added, so base paths /x and /x/ both give
    // /x/auth/v1/token.
    url.setPath(m_url.path().chopped(m_url.path().endsWith(u'/') ? 1 : 0) + QStringLiteral("/auth/v1/token"));
    url.setQuery(QStringLiteral("grant_type=") + grantType);
    qCDebug(lcBackend).noquote() << "POST" << HttpService::loggable(url) << grantType;
    m_http.send(request(url, false), "POST", QJsonDocument(body).toJson(QJsonDocument::Compact),
                m_options.requestDeadlineMs, m_options.maxSessionBytes, context,
                [this, done](const HttpResponse &response) {
                    if (!response.isSuccess()) {
                        done(HttpService::failureFrom(response));
                        return;
                    }
                    auto session = sessionFromGrant(response.body);
                    if (!session) {
                        done(Failure{QStringLiteral("The backend sent an unreadable session."),
                                     QStringLiteral("bad_session"), response.status});
                        return;
                    }
                    // The session is adopted before the callback runs, so requests released by it
                    // already carry the new token.
                    adoptSession(std::move(*session));
                    done(Done{});
                });
}

void SupabaseClient::signInWithPassword(const QString &email, const QString &password, QObject *context,
                                        std::function<void(Result<Done>)> done) {
    tokenGrant(QStringLiteral("password"),
               QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, context,
               [done](Result<Done> r) {
                   if (!r.ok())
                       qCWarning(lcBackend).noquote() << "sign-in failed:" << r.failure().message;
                   done(std::move(r));
               });
}

void SupabaseClient::adoptSession(SupabaseSession session) {
    m_session = std::move(session);
    // Each new session overwrites the stored one, so the next run starts from the latest refresh
    // token.
    if (m_options.persistSession)
        m_storage.write(m_sessionKey, m_session->toJsonText());
    scheduleRefresh();
    emit sessionChanged();
}

// Forgets the session in memory and in storage, so that a later run does not restore it. The timer
// stops too, as there is nothing left to refresh.
void SupabaseClient::dropSession() {
    m_session.reset();
    m_refreshTimer.stop();
    m_storage.remove(m_sessionKey);
    emit sessionChanged();
}

void SupabaseClient::scheduleRefresh() {
    if (!m_options.autoRefreshToken || !m_session)
        return;
    const qint64 msLeft = QDateTime::currentDateTimeUtc().msecsTo(m_session->expiresAt);
    const qint64 lead = m_session->renewLeadMs(qint64(m_options.refreshMarginSeconds) * 1000);
    // A token already inside its lead gives a delay of 0 and is renewed on the next pass of the
    // event loop. One with 3600 s left and a lead of 60 s gives 3540000 ms. The cap of one day
    // keeps the value within int; a token that lives longer is simply renewed after a day.
    m_refreshTimer.start(int(std::clamp<qint64>(msLeft - lead, 0, 24LL * 3600 * 1000)));
}

// Renews the session now, whatever its expiry says, joining an exchange already running.
void SupabaseClient::renewSession(AuthWaiter ready) {
    // The caller is queued before the check, so whichever exchange is running or about to start
    // will release it.
    m_authWaiters.push_back(std::move(ready));
    if (m_authInFlight)
        return;
    m_authInFlight = true;
    if (m_session)
        refreshSession();
    else
        signInAsServiceAccount();
}

// Ends the running auth exchange with a password sign-in of the service account.
void SupabaseClient::signInAsServiceAccount() {
    signInWithPassword(m_email, m_password, this, [this](Result<Done> r) {
        // For the waiters an empty optional means success.
        finishAuth(r.ok() ? std::nullopt : std::optional(r.failure()));
    });
}

// Runs `ready` once a usable token is held: at once when the session is fresh, after a refresh
// when it is about to expire, after a sign-in with the service account when there is none.
// Concurrent callers share one auth exchange.
void SupabaseClient::withFreshToken(AuthWaiter ready) {
    const bool fresh = m_session && QDateTime::currentDateTimeUtc().msecsTo(m_session->expiresAt) >
                                        m_session->renewLeadMs(qint64(m_options.refreshMarginSeconds) * 1000);
    // Even a fresh token waits for a running exchange, which may be about to replace or drop it.
    if (fresh && !m_authInFlight) {
        ready(std::nullopt);
        return;
    }
    renewSession(std::move(ready));
}

// Needs a held session and m_authInFlight already set; both callers see to that. Each way out
// leads to finishAuth(), directly or through the sign-in, and that is what releases the waiters.
void SupabaseClient::refreshSession() {
    tokenGrant(QStringLiteral("refresh_token"),
               QJsonObject{{QStringLiteral("refresh_token"), m_session->refreshToken}}, this,
               [this](Result<Done> r) {
                   if (r.ok()) {
                       finishAuth(std::nullopt);
                       return;
                   }
                   const int status = r.failure().httpStatus;
                   // A 4xx answer means the session itself was refused. Other failures, such as no
                   // connection or a 500, fall through to the end, where waiters are told of
                   // success as long as the token has not expired.
                   if (status >= 400 && status < 500) {
                       // The server no longer knows this session: start a new one.
                       qCInfo(lcBackend) << "session refresh rejected; signing in again";
                       dropSession();
                       // The flag stays set while the refresh turns into a sign-in, so callers
                       // queued so far get the result of the sign-in.
                       signInAsServiceAccount();
                       return;
                   }
                   // Unreachable server: keep the session; the token may still be valid.
                   finishAuth(m_session && QDateTime::currentDateTimeUtc() < m_session->expiresAt
                                  ? std::nullopt
                                  : std::optional(r.failure()));
               });
}

void SupabaseClient::finishAuth(std::optional<Failure> failure) {
    // The flag is cleared and the list emptied before any waiter runs. A waiter may start another
    // exchange, which would otherwise be taken for the finished one or add to the list during the
    // loop.
    m_authInFlight = false;
    auto waiters = std::exchange(m_authWaiters, {});
    for (auto &w : waiters)
        w(failure);
}

void SupabaseClient::selectRows(const QString &table, const QUrlQuery &query, QObject *context,
                                std::function<void(Result<QJsonArray>)> done) {
    if (!isInitialized()) {
        done(Failure{QStringLiteral("The backend client is not initialised."), QStringLiteral("config")});
        return;
    }
    withFreshToken(
        [this, table, query, guard = QPointer<QObject>(context), done](std::optional<Failure> authFailure) {
            // The context may have gone away during the wait for a token; then no request is sent
            // and the callback is not called.
            if (!guard)
                return;
            if (authFailure) {
                done(*authFailure);
                return;
            }
            sendSelect(table, query, guard, done, true);
        });
}

void SupabaseClient::sendSelect(const QString &table, const QUrlQuery &query, QPointer<QObject> guard,
                                std::function<void(Result<QJsonArray>)> done, bool mayRenew) {
    QUrl url = m_url;
    url.setPath(m_url.path().chopped(m_url.path().endsWith(u'/') ? 1 : 0) + QStringLiteral("/rest/v1/") +
                table);
    url.setQuery(query);
    qCDebug(lcBackend).noquote() << "GET" << HttpService::loggable(url);
    // The filter is held in a std::function and may be copied, so its copies share one cap through
    // the pointer. Each request, including the repeat after a renewal, gets a cap of its own.
    auto cap = std::make_shared<JsonStringCap>(m_options.maxRowFieldBytes);
    HttpService::BodyLimits limits{m_options.maxRowsBytes, m_options.maxRowsWireBytes,
                                   [cap](QByteArrayView in, QByteArray &out) { cap->feed(in, out); }};
    m_http.send(request(url, true), "GET", {}, m_options.requestDeadlineMs, std::move(limits), guard,
                [this, table, query, guard, done, mayRenew](const HttpResponse &response) {
                    // The repeated request passes false for mayRenew, so a second 401 is reported
                    // as a failure instead of starting an endless round of renewals.
                    if (response.status == 401 && mayRenew) {
                        // The server no longer accepts this token (revoked, or issued by an
                        // earlier server): renew the session once and ask again.
                        qCInfo(lcBackend) << "access token refused; renewing the session";
                        // This calls renewSession() rather than withFreshToken(), which judges by
                        // expiry alone and could hand back the very token just refused.
                        renewSession([this, table, query, guard, done](std::optional<Failure> f) {
                            if (!guard)
                                return;
                            if (f)
                                done(*f);
                            else
                                sendSelect(table, query, guard, done, false);
                        });
                        return;
                    }
                    if (!response.isSuccess()) {
                        const Failure f = HttpService::failureFrom(response);
                        qCWarning(lcBackend).noquote()
                            << "table read failed:" << f.httpStatus << f.code << f.message;
                        done(f);
                        return;
                    }
                    QJsonParseError error{};
                    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &error);
                    // An empty array passes this check and reaches the caller as success with no
                    // rows; a JSON object does not, even with a success status.
                    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
                        done(Failure{QStringLiteral("The backend sent rows that are not a JSON array."),
                                     QStringLiteral("bad_rows"), response.status});
                        return;
                    }
                    done(doc.array());
                });
}
