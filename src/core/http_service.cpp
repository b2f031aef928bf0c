/*
 * Sends requests and gathers each answer in an Exchange shared by the reply's handlers. The body
 * is drained as it arrives and the finished handler turns the result into one HttpResponse. A
 * passed deadline or size limit is first noted in the Exchange and then aborts the reply, which
 * brings control to that same finished handler. failureFrom() later turns an unsuccessful response
 * into a Failure, testing the local causes before it looks at the body.
 */
#include "core/http_service.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

#include <algorithm>

HttpService::HttpService(QObject *parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this)) {
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpService::HttpService(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_nam(network) {}

// The host must match "localhost" in full, so "localhost.example.com" over http is refused. A name
// that is no IP address gives a null QHostAddress, which is not loopback.
bool HttpService::isAllowedServiceUrl(const QUrl &url) {
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

namespace {
// What one exchange has gathered so far; shared by the reply's handlers.
struct Exchange {
    QByteArray body;
    // Bytes read from the reply before any filtering.
    qint64 wireBytes = 0;
    bool timedOut = false;
    // The limit that was passed, 0 while none was. A value here also stops further reading.
    qint64 tooLargeLimit = 0;
};
} // namespace

void HttpService::send(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body,
                       int deadlineMs, qint64 maxBodyBytes, QObject *context, Callback done) {
    // Without a filter the bytes read and the bytes kept are the same, so one limit serves for
    // both.
    send(request, verb, body, deadlineMs, BodyLimits{maxBodyBytes, maxBodyBytes, {}}, context,
         std::move(done));
}

void HttpService::send(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body,
                       int deadlineMs, BodyLimits limits, QObject *context, Callback done) {
    QNetworkRequest req(request);
    // Set on each request too, because a manager passed in from outside keeps whatever policy it
    // came with.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_nam->sendCustomRequest(req, verb, body);
    // Flow control: the reply buffers at most this much before it is read.
    reply->setReadBufferSize(256 * 1024);
    auto exchange = std::make_shared<Exchange>();
    // A child of the reply, so it goes when the reply does. Arriving data does not restart it: the
    // deadline covers the whole exchange.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, exchange] {
        // Set before abort(), which emits finished() and so runs the handler that reads this flag.
        exchange->timedOut = true;
        reply->abort();
    });
    deadline->start(deadlineMs);
    // The body is read as it arrives, so a flood is cut off at its limit instead of filling memory.
    const auto readBody = [reply, exchange, limits] {
        // An aborted reply is closed and can no longer be read.
        if (exchange->tooLargeLimit || !reply->isOpen())
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool success = status >= 200 && status < 300;
        const qint64 limit = success ? limits.maxBodyBytes : maxErrorBodyBytes;
        // A wire limit below the body limit is raised to it, so it cannot cut off a body that the
        // body limit allows.
        const qint64 wireLimit = success ? std::max(limits.maxWireBytes, limit) : limit;
        const bool filtered = success && limits.filter;
        for (;;) {
            // Asks for at most one byte more than the limit, enough to show that it was passed.
            // With a limit of 65536 and 65000 bytes held, it asks for 537, and a full read makes
            // 65537. Filtered input is also taken in pieces of at most 256 KB.
            const QByteArray chunk =
                reply->read(filtered ? std::min<qint64>(wireLimit + 1 - exchange->wireBytes, 256 * 1024)
                                     : limit + 1 - exchange->body.size());
            if (chunk.isEmpty())
                return;
            exchange->wireBytes += chunk.size();
            if (filtered)
                limits.filter(chunk, exchange->body);
            else
                exchange->body += chunk;
            const qint64 passed = exchange->body.size() > limit     ? limit
                                  : exchange->wireBytes > wireLimit ? wireLimit
                                                                    : 0;
            if (passed) {
                // Noted before abort(), so the readBody() call in the nested finished handler
                // returns at once.
                exchange->tooLargeLimit = passed;
                exchange->body.clear();
                if (!reply->isFinished())
                    reply->abort();
                return;
            }
        }
    };
    connect(reply, &QNetworkReply::readyRead, reply, readBody);
    QPointer<QObject> guard(context);
    connect(reply, &QNetworkReply::finished, context,
            [reply, guard, exchange, readBody, done = std::move(done)] {
                reply->deleteLater();
                // When the context is being destroyed, its QPointer is already null as destroyed()
                // aborts the reply, so the handler stops here and leaves `done` uncalled.
                if (!guard)
                    return;
                HttpResponse r;
                r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // Takes what is still buffered since the last readyRead. This must come before the
                // body and the limit are copied into the response.
                readBody();
                r.body = std::move(exchange->body);
                r.timedOut = exchange->timedOut;
                r.tooLargeLimit = exchange->tooLargeLimit;
                // Qt's codes from ContentAccessDenied up stand for answers such as 404, and those
                // are left out here. A 200 whose connection closed midway has a lower code and is
                // kept as a network error. The app's own aborts are reported by their flags
                // instead.
                if (reply->error() != QNetworkReply::NoError && !r.timedOut && !r.tooLargeLimit &&
                    (r.status == 0 || reply->error() < QNetworkReply::ContentAccessDenied)) {
                    // Connection-level failures only: an HTTP error status is read from the body.
                    r.networkError = reply->error();
                    r.networkErrorText = reply->errorString();
                }
                done(r);
            });
    // A context that dies first takes the callback with it; the reply is still cleaned up.
    connect(context, &QObject::destroyed, reply, [reply] { reply->abort(); });
}

// The order matters: a timed-out or cut-off exchange may also have status 0 or a 2xx status, and
// would be described wrongly by the later tests.
Failure HttpService::failureFrom(const HttpResponse &response) {
    Failure f;
    f.httpStatus = response.status;
    if (response.timedOut) {
        f.message = QStringLiteral("The server did not answer in time.");
        f.code = QStringLiteral("timeout");
        return f;
    }
    if (response.tooLargeLimit) {
        f.message = QStringLiteral("The server's answer was too large (more than %1).")
                        .arg(response.tooLargeLimit >= 1024 * 1024
                                 ? QStringLiteral("%1 MB").arg(response.tooLargeLimit / (1024 * 1024))
                                 : QStringLiteral("%1 KB").arg(response.tooLargeLimit / 1024));
        f.code = QStringLiteral("too_large");
        return f;
    }
    if (response.status == 0) {
        f.message = QStringLiteral("Could not reach the server: %1").arg(response.networkErrorText);
        f.code = QStringLiteral("network");
        return f;
    }
    if (response.networkError != QNetworkReply::NoError) {
        f.message =
            QStringLiteral("The connection to the server was lost: %1").arg(response.networkErrorText);
        f.code = QStringLiteral("network");
        return f;
    }
    if (response.status >= 300 && response.status < 400) {
        f.message =
            QStringLiteral("The server answered with a redirect (HTTP status %1), which is not followed.")
                .arg(response.status);
        f.code = QStringLiteral("redirect");
        return f;
    }
    const QJsonObject body = QJsonDocument::fromJson(response.body).object();
    // An "error" that is plain text gives an empty object here and is handled by the key lists
    // below.
    const QJsonObject google = body.value(QStringLiteral("error")).toObject();
    if (!google.isEmpty()) {
        f.code = google.value(QStringLiteral("status")).toString();
        f.message = google.value(QStringLiteral("message")).toString();
    } else {
        // The first key holding text or a number wins: {"code":400,"error_code":"x","msg":"y"}
        // gives code "400" and message "y".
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
