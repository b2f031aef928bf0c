#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server for tests that plays a broken or hostile peer: it records every request
// and answers through a handler that may redirect, flood, stall or dribble.
class HostileServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;                    // path and query as sent
        QMap<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };
    using Handler = std::function<void(QTcpSocket *socket, const Request &request)>;

    explicit HostileServer(QObject *parent = nullptr);

    bool listen(const QHostAddress &address = QHostAddress::LocalHost);
    [[nodiscard]] QUrl url() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

    // A whole answer; the connection closes after it.
    static void respond(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body,
                        const QByteArray &extraHeaders = {});
    // Headers, `prefix`, then `unit` repeated until `totalBytes` were offered or the peer left.
    // Writes only while little is queued, so the server side holds a few megabytes at most.
    static void flood(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &prefix,
                      const QByteArray &unit, qint64 totalBytes);
    // Headers, then `body` one byte every `intervalMs` (repeated forever when `loop`).
    static void dribble(QTcpSocket *socket, const QByteArray &contentType, const QByteArray &body,
                        int intervalMs, bool loop);
    // Headers announcing `announcedLength` bytes, `sent` of them, then silence.
    static void stall(QTcpSocket *socket, const QByteArray &contentType, const QByteArray &sent,
                      qint64 announcedLength);

private:
    void accept();

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
};

// Peak resident memory of this process so far, in bytes.
[[nodiscard]] qint64 peakResidentBytes();
