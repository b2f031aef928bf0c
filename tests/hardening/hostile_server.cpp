/*
 * Bytes from each connection gather in a buffer of its own until a whole request can be cut out,
 * which is then recorded and passed to the handler, or answered with 404 when none is set. The
 * answering functions write their headers by hand and return before the answer has gone out. The
 * rest is driven by socket signals and timers, so a running event loop is needed.
 */
#include "hostile_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>

namespace {
QByteArray statusLine(int status) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
}

// Parses one request from `buffer`; false while it is incomplete.
bool takeRequest(QByteArray &buffer, HostileServer::Request &request) {
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    // Splitting at '\n' leaves a '\r' on each line, which trimmed() takes off. Lines without a
    // colon or with nothing before it are skipped, and a repeated header keeps its last value.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    const qint64 length = request.headers.value("content-length", "0").toLongLong();
    // The buffer stays untouched until the whole body is in, so the next call parses again from
    // the start. With the blank line at 100 and a length of 20, 124 bytes are needed.
    if (buffer.size() < end + 4 + length)
        return false;
    request.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);
    return true;
}
} // namespace

HostileServer::HostileServer(QObject *parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &HostileServer::accept);
}

bool HostileServer::listen(const QHostAddress &address) {
    // Port 0 lets the system choose a free port, so url() is of use only after this has succeeded.
    return m_server.listen(address, 0);
}

QUrl HostileServer::url() const {
    return QUrl(
        QStringLiteral("http://%1:%2").arg(m_server.serverAddress().toString()).arg(m_server.serverPort()));
}

void HostileServer::accept() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Shared with the lambda below, so a request split over several reads keeps its earlier
        // part.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            Request request;
            if (!takeRequest(*buffer, request))
                return;
            // Recorded before the handler runs, so the handler already finds this request in
            // requests().
            m_requests.append(request);
            if (m_handler)
                m_handler(socket, request);
            else
                respond(socket, 404, "text/plain", "no handler");
        });
    }
}

void HostileServer::respond(QTcpSocket *socket, int status, const QByteArray &contentType,
                            const QByteArray &body, const QByteArray &extraHeaders) {
    socket->write(statusLine(status) + "Content-Type: " + contentType +
                  "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders +
                  "Connection: close\r\n\r\n" + body);
    // Qt sends what is still queued before it closes, so the body is not cut short.
    socket->disconnectFromHost();
}

void HostileServer::flood(QTcpSocket *socket, int status, const QByteArray &contentType,
                          const QByteArray &prefix, const QByteArray &unit, qint64 totalBytes) {
    socket->write(statusLine(status) + "Content-Type: " + contentType + "\r\nConnection: close\r\n\r\n" +
                  prefix);
    // Units are batched into writes of about 1 MB.
    const QByteArray batch = unit.repeated(qMax<qsizetype>(1, (1024 * 1024) / unit.size()));
    // The prefix counts towards the total, the headers do not.
    auto offered = std::make_shared<qint64>(prefix.size());
    auto pump = [socket, batch, totalBytes, offered] {
        // Only whole batches are written, so the total may be passed by less than one batch. The
        // loop stops at 2 MB queued, and bytesWritten calls it again as the queue drains.
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < 2 * 1024 * 1024 && *offered < totalBytes) {
            socket->write(batch);
            *offered += batch.size();
        }
        if (*offered >= totalBytes && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    pump();
}

void HostileServer::dribble(QTcpSocket *socket, const QByteArray &contentType, const QByteArray &body,
                            int intervalMs, bool loop) {
    socket->write(statusLine(200) + "Content-Type: " + contentType + "\r\nConnection: close\r\n\r\n");
    // The socket owns the timer, so no tick comes after the socket is deleted.
    auto *timer = new QTimer(socket);
    auto position = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, body, position, loop, timer] {
        // The end is noticed one tick after the last byte: three bytes at 100 ms go out at 100,
        // 200 and 300 ms, and the close follows at 400.
        if (*position >= body.size()) {
            if (!loop) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            *position = 0;
        }
        socket->write(body.mid((*position)++, 1));
    });
    timer->start(intervalMs);
}

void HostileServer::stall(QTcpSocket *socket, const QByteArray &contentType, const QByteArray &sent,
                          qint64 announcedLength) {
    // The connection is left open here, so ending the wait is up to the peer.
    socket->write(statusLine(200) + "Content-Type: " + contentType +
                  "\r\nContent-Length: " + QByteArray::number(announcedLength) + "\r\n\r\n" + sent);
}

qint64 peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes.
    return qint64(usage.ru_maxrss) * 1024;
}
