#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

// One finished exchange with the local backend, as the client saw it.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString networkError; // empty when the reply finished without a transport error

    [[nodiscard]] QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
};

// Blocking requests against a base URL, for tests of the server's wire formats. Each header is
// given as {"name", "value"}; a request may also watch the body arrive with `onChunk`.
class BackendHttp {
public:
    explicit BackendHttp(QUrl base)
        : m_base(std::move(base)) {}

    HttpResult send(const QByteArray &verb, const QString &pathAndQuery,
                    const QList<QPair<QByteArray, QByteArray>> &headers = {}, const QByteArray &body = {},
                    const std::function<void(const QByteArray &)> &onChunk = {});

    // POST /auth/v1/token?grant_type=<grant> with a JSON body and the given apikey.
    HttpResult token(const QString &grant, const QJsonObject &body, const QString &apiKey);
    // A password sign-in; the access token, or an empty text when it failed.
    QString signIn(const QString &email, const QString &password, const QString &apiKey);

private:
    QUrl m_base;
    QNetworkAccessManager m_nam;
};
