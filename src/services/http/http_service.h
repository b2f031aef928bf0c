#pragma once

#include "utils/result.h"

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

    [[nodiscard]] bool isSuccess() const { return status >= 200 && status < 300; }
};

// The app's one HTTP service: owns the access manager, enforces a total deadline per request and
// turns failed exchanges into readable Failures. TLS verification stays on; there is no way to
// switch it off. Callbacks are bound to a context object and are dropped when it dies.
class HttpService : public QObject {
    Q_OBJECT
public:
    explicit HttpService(QObject *parent = nullptr);

    [[nodiscard]] QNetworkAccessManager *accessManager() const { return m_nam; }

    using Callback = std::function<void(const HttpResponse &)>;
    // `verb` is "GET" or "POST". A request still running after `deadlineMs` is aborted and
    // reported as timed out.
    void send(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body, int deadlineMs,
              QObject *context, Callback done);

    // Readable failure from a response: the peer's own code and message when its body carries them
    // (PostgREST, Supabase Auth and Google error shapes), otherwise the HTTP or network error.
    [[nodiscard]] static Failure failureFrom(const HttpResponse &response);

    // Scheme, host, port and path of a URL, without its query (for logs).
    [[nodiscard]] static QString loggable(const QUrl &url);

private:
    QNetworkAccessManager *m_nam;
};
