#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>

#include <functional>

class QNetworkAccessManager;

// A finished HTTP exchange. `status` is 0 when no HTTP answer arrived.
struct HttpResponse {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    QString networkErrorText;
    bool timedOut = false;
    qint64 tooLargeLimit = 0; // the body passed this many bytes and was cut off; 0: it did not

    // A 2xx answer that arrived whole: no deadline, no network error, no cut body.
    [[nodiscard]] bool isSuccess() const {
        return status >= 200 && status < 300 && !timedOut && networkError == QNetworkReply::NoError &&
               tooLargeLimit == 0;
    }
};

// The app's one HTTP service: owns the access manager, enforces a total deadline and a body size
// limit per request and turns failed exchanges into readable Failures. TLS verification stays on;
// there is no way to switch it off. Redirects are never followed (credentials ride on every
// request, so they must not reach another host): a 3xx answer is a failure. Callbacks are bound
// to a context object and are dropped when it dies.
class HttpService : public QObject {
    Q_OBJECT
public:
    explicit HttpService(QObject *parent = nullptr);
    // Sends through `network`, which is owned elsewhere and must outlive this service.
    explicit HttpService(QNetworkAccessManager *network, QObject *parent = nullptr);

    [[nodiscard]] QNetworkAccessManager *accessManager() const { return m_nam; }

    // An error answer's body is read up to this size.
    static constexpr qint64 maxErrorBodyBytes = 64 * 1024;

    using Callback = std::function<void(const HttpResponse &)>;
    // `verb` is "GET" or "POST". A request still running after `deadlineMs` is aborted and
    // reported as timed out; one whose 2xx body passes `maxBodyBytes` (an error body:
    // maxErrorBodyBytes) is aborted and reported as too large.
    void send(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body, int deadlineMs,
              qint64 maxBodyBytes, QObject *context, Callback done);

    // What a 2xx body may be: `filter` (when set) rewrites it as it arrives, `maxBodyBytes`
    // limits what the filter keeps and `maxWireBytes` what is read at all.
    struct BodyLimits {
        qint64 maxBodyBytes = 0;
        qint64 maxWireBytes = 0;
        std::function<void(QByteArrayView in, QByteArray &out)> filter;
    };
    void send(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body, int deadlineMs,
              BodyLimits limits, QObject *context, Callback done);

    // Whether the app may send credentials to `url`: https, or plain http to this computer
    // (a loopback address or "localhost").
    [[nodiscard]] static bool isAllowedServiceUrl(const QUrl &url);

    // Readable failure from a response: the peer's own code and message when its body carries them
    // (PostgREST, Supabase Auth and Google error shapes), otherwise the HTTP or network error.
    [[nodiscard]] static Failure failureFrom(const HttpResponse &response);

    // Scheme, host, port and path of a URL, without its query (for logs).
    [[nodiscard]] static QString loggable(const QUrl &url);

private:
    QNetworkAccessManager *m_nam;
};
