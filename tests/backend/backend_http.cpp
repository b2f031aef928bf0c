/*
 * Sends HTTP requests for the tests and blocks until each is answered, so a test can read the
 * outcome on the next line. send() does the work: it runs a local event loop until the reply
 * finishes or 20 seconds pass, then gathers status, headers and body in an HttpResult. token() and
 * signIn() are built on top of it.
 */
#include "backend_http.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>

// The first match wins when a header is repeated; a missing header and an empty one look the same.
QByteArray HttpResult::header(const QByteArray &name) const {
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpResult BackendHttp::send(const QByteArray &verb, const QString &pathAndQuery,
                             const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body,
                             const std::function<void(const QByteArray &)> &onChunk) {
    // The path and query are sent as written; characters a URL cannot hold (such as "{") are
    // percent-encoded on the way.
    const QUrl url(m_base.toString() + pathAndQuery);
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = m_nam.sendCustomRequest(request, verb, body);
    HttpResult result;
    if (onChunk) {
        // The references to locals hold because send() stays in the loop below while chunks
        // arrive.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &result, &onChunk] {
            const QByteArray chunk = reply->readAll();
            result.body += chunk;
            onChunk(chunk);
        });
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Tied to the loop, so the timer cannot fire into it after send() has returned.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished())
        reply->abort();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body += reply->readAll();
    result.headers = reply->rawHeaderPairs();
    // An answer such as 404 is also an error to Qt, but its code is not below ContentAccessDenied,
    // so only the status tells of it. An abort after the timeout is below it and sets
    // networkError.
    if (reply->error() != QNetworkReply::NoError && result.status == 0)
        result.networkError = reply->errorString();
    else if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)
        result.networkError = reply->errorString(); // a transport failure after the head arrived
    reply->deleteLater();
    return result;
}

HttpResult BackendHttp::token(const QString &grant, const QJsonObject &body, const QString &apiKey) {
    return send("POST", QStringLiteral("/auth/v1/token?grant_type=") + grant,
                {{"apikey", apiKey.toUtf8()}, {"Content-Type", "application/json"}},
                QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Gives an empty string when the answer holds no access_token, as after a refused sign-in.
QString BackendHttp::signIn(const QString &email, const QString &password, const QString &apiKey) {
    const HttpResult r =
        token(QStringLiteral("password"),
              {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, apiKey);
    return r.json().object().value(QStringLiteral("access_token")).toString();
}
