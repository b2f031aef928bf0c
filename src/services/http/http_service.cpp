/*
 * Sends requests through one access manager and reduces each finished reply to a plain
 * HttpResponse. A deadline, a dying context and a normal end all lead to the reply's finished
 * signal, where the reply is released and the callback may run. failureFrom turns a response into
 * a code and a message.
 */
#include "services/http/http_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

HttpService::HttpService(QObject *parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this)) {
    // Redirects are followed, but not from https to http. They stay within one reply, so the whole
    // chain shares one deadline.
    m_nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void HttpService::send(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body,
                       int deadlineMs, QObject *context, Callback done) {
    QNetworkReply *reply = m_nam->sendCustomRequest(request, verb, body);
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    auto timedOut = std::make_shared<bool>(false);
    // The flag must be set before abort(), which can emit finished at once and so run the handler
    // that reads it.
    connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    deadline->start(deadlineMs);
    QPointer<QObject> guard(context);
    connect(reply, &QNetworkReply::finished, context, [reply, guard, timedOut, done = std::move(done)] {
        reply->deleteLater();
        // Qt clears QPointers before it emits destroyed, so when a dying context causes the abort,
        // guard is already null and done is not called.
        if (!guard)
            return;
        HttpResponse r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        r.timedOut = *timedOut;
        // A 404 also sets reply->error(), but its status is not 0, so it is kept as an HTTP
        // answer.
        if (reply->error() != QNetworkReply::NoError && r.status == 0) {
            r.networkError = reply->error();
            r.networkErrorText = reply->errorString();
        }
        done(r);
    });
    // A context that dies first takes the callback with it; the reply is still cleaned up.
    connect(context, &QObject::destroyed, reply, [reply] { reply->abort(); });
}

Failure HttpService::failureFrom(const HttpResponse &response) {
    Failure f;
    f.httpStatus = response.status;
    // Tested before the status, because an answer cut off halfway can already carry a status such
    // as 200.
    if (response.timedOut) {
        f.message = QStringLiteral("The server did not answer in time.");
        f.code = QStringLiteral("timeout");
        return f;
    }
    if (response.status == 0) {
        f.message = QStringLiteral("Could not reach the server: %1").arg(response.networkErrorText);
        f.code = QStringLiteral("network");
        return f;
    }
    const QJsonObject body = QJsonDocument::fromJson(response.body).object();
    const QJsonObject google = body.value(QStringLiteral("error")).toObject();
    if (!google.isEmpty()) {
        f.code = google.value(QStringLiteral("status")).toString();
        f.message = google.value(QStringLiteral("message")).toString();
    } else {
        // The first key holding a string or a number wins: a null "code" followed by "error_code":
        // 42 gives "42". A body that is no JSON object matches nothing and ends in the status
        // message below.
        for (const char *key : {"code", "error_code", "error"}) {
            const QJsonValue v = body.value(QLatin1String(key));
            if (v.isString()) {
                f.code = v.toString();
                break;
            }
            if (v.isDouble()) {
                f.code = QString::number(v.toInt());
                break;
            }
        }
        for (const char *key : {"message", "msg", "error_description"}) {
            const QJsonValue v = body.value(QLatin1String(key));
            if (v.isString()) {
                f.message = v.toString();
                break;
            }
        }
    }
    if (f.message.isEmpty())
        f.message = QStringLiteral("The server answered with HTTP status %1.").arg(response.status);
    return f;
}

QString HttpService::loggable(const QUrl &url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}
