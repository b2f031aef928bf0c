/*
 * Turns the bytes of loopback TCP connections into HttpRequest values, passes them to one handler
 * and writes the answers back. An HttpConnection per accepted socket buffers input, parses one
 * request and creates an HttpExchange for it. The handler answers through that exchange, at once
 * or later, and its finished() signal makes the connection either close or go on with what its
 * buffer still holds. All of it runs on one event loop, so the flags in both classes need no
 * locking but must be set before any call that can emit a signal.
 */
#include "http_server.h"

#include <QDateTime>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Limits that keep a misbehaving client from growing the buffers without bound. The request body
// limit is well above the largest assistant request (a 1,000,000-byte statement plus history).
constexpr qsizetype maxHeaderBytes = 64 * 1024;
// 64 MiB, that is 67,108,864 bytes; a body of exactly this size is still accepted.
constexpr qsizetype maxBodyBytes = 64 * 1024 * 1024;

QByteArray httpDate() {
    // The C locale keeps day and month names English on every system. GMT is quoted literal text,
    // so the time passed in has to be UTC.
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

// Reads requests from one socket and hands them to the handler one at a time: the next request
// is parsed only after the previous exchange finished, so pipelined answers keep their order.
class HttpConnection : public QObject {
public:
    // Reparenting the socket ties its life to this object, so deleting the connection deletes the
    // socket and any exchange with it. The handler is held by reference and must stay valid while
    // requests can arrive.
    HttpConnection(QTcpSocket *socket, const HttpHandler &handler, QObject *parent)
        : QObject(parent)
        , m_socket(socket)
        , m_handler(handler) {
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
        // Deletion is deferred because disconnected() can be emitted from inside one of this
        // object's own calls to disconnectFromHost().
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }

private:
    enum class Parse { Incomplete, Complete, Failed };

    void onReadyRead() {
        if (m_closing) {
            // Input is still drained while closing, but thrown away, so that no further request is
            // parsed.
            m_socket->readAll();
            return;
        }
        m_buffer += m_socket->readAll();
        processBuffer();
    }

    void processBuffer() {
        // While an exchange is open, new bytes only collect in m_buffer; the finished() handler
        // below comes back here for them.
        if (m_busy || m_closing)
            return;
        HttpRequest request;
        bool keepAlive = true;
        switch (parse(request, keepAlive)) {
        case Parse::Incomplete:
            return;
        case Parse::Failed:
            return; // parse() already answered and closes the connection
        case Parse::Complete:
            break;
        }
        // The flag and the connection to finished() must both be in place before the handler runs.
        // A handler that answers at once emits finished() inside the m_handler call, and setting
        // m_busy after that would block the connection for good.
        m_busy = true;
        auto *exchange = new HttpExchange(m_socket, keepAlive, this);
        connect(exchange, &HttpExchange::finished, this, [this, exchange](bool keep) {
            // The exchange is the sender of the signal being handled, so it can't be deleted
            // directly here.
            exchange->deleteLater();
            m_busy = false;
            if (!keep) {
                m_closing = true;
                // After abort() the socket is already closing or closed, and this check avoids a
                // second disconnect.
                if (m_socket->state() == QAbstractSocket::ConnectedState)
                    m_socket->disconnectFromHost();
                return;
            }
            // Going through the event loop lets the current call stack unwind first. Otherwise a
            // burst of pipelined requests answered at once would nest one call deeper for each
            // request.
            QMetaObject::invokeMethod(
                this, [this] { processBuffer(); }, Qt::QueuedConnection);
        });
        m_handler(request, exchange);
    }

    // Answers a request that can't be parsed and closes. The exchange is a local object with
    // nothing connected to finished(), so this method sets m_closing and disconnects itself.
    void fail(int status) {
        m_closing = true;
        HttpExchange exchange(m_socket, false, nullptr);
        exchange.respond(status, "text/plain; charset=utf-8", httpReasonPhrase(status) + '\n');
        m_socket->disconnectFromHost();
    }

    // Tries to take one whole request from the front of m_buffer. On Incomplete the buffer is
    // untouched and the head is parsed again from the start when more bytes arrive; on Failed an
    // error has been sent.
    Parse parse(HttpRequest &request, bool &keepAlive) {
        qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        qsizetype separator = 4;
        const qsizetype lfEnd = m_buffer.indexOf("\n\n");
        // Bare line feeds are accepted too, and the earlier blank line wins. For "GET /
        // HTTP/1.1\n\n" followed by a body, headEnd is 14 and the body starts at 16, even if the
        // body contains a CRLF pair.
        if (lfEnd >= 0 && (headEnd < 0 || lfEnd < headEnd)) {
            headEnd = lfEnd;
            separator = 2;
        }
        if (headEnd < 0) {
            if (m_buffer.size() > maxHeaderBytes) {
                fail(431);
                return Parse::Failed;
            }
            return Parse::Incomplete;
        }
        // A complete but oversized head can arrive before the check above ever sees it unfinished.
        if (headEnd > maxHeaderBytes) {
            fail(431);
            return Parse::Failed;
        }
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[1].startsWith('/')) {
            fail(400);
            return Parse::Failed;
        }
        const QByteArray version = requestLine[2];
        if (!version.startsWith("HTTP/1.")) {
            fail(505);
            return Parse::Failed;
        }
        request.method = requestLine[0];
        const QByteArray target = requestLine[1];
        // Only the first '?' splits: "/a?b=1?c" gives path "/a" and query "b=1?c".
        const qsizetype q = target.indexOf('?');
        request.path = q < 0 ? target : target.left(q);
        request.query = q < 0 ? QByteArray() : target.mid(q + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            // Rejects a line without a colon as well as one with an empty name.
            if (colon <= 0) {
                fail(400);
                return Parse::Failed;
            }
            request.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        const QByteArray transferEncoding = request.header("transfer-encoding").toLower();
        // Chunked request bodies aren't decoded, and without a known length the start of the next
        // request couldn't be found.
        if (!transferEncoding.isEmpty() && transferEncoding != "identity") {
            fail(501);
            return Parse::Failed;
        }
        qsizetype length = 0;
        // No Content-Length means an empty body. A header that is present but empty fails the
        // conversion and gives 400.
        if (request.hasHeader("content-length")) {
            bool ok = false;
            length = request.header("content-length").toLongLong(&ok);
            if (!ok || length < 0) {
                fail(400);
                return Parse::Failed;
            }
            if (length > maxBodyBytes) {
                fail(413);
                return Parse::Failed;
            }
        }
        const qsizetype bodyStart = headEnd + separator;
        if (m_buffer.size() < bodyStart + length) {
            // A client that asks first (curl does for larger bodies) is told to go on.
            if (!m_continueSent && request.header("expect").toLower() == "100-continue") {
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                // The head is parsed again for each new piece of the body; this flag keeps the
                // interim answer from being sent every time.
                m_continueSent = true;
            }
            return Parse::Incomplete;
        }
        m_continueSent = false;
        request.body = m_buffer.mid(bodyStart, length);
        request.peer = m_socket->peerAddress();
        // Removes just this request and leaves pipelined bytes in place. With headEnd 40,
        // separator 4 and length 10, 54 bytes go.
        m_buffer.remove(0, bodyStart + length);

        const QByteArray connection = request.header("connection").toLower();
        // HTTP/1.0 closes unless asked to stay open; later 1.x versions stay open unless asked to
        // close.
        keepAlive = version == "HTTP/1.0" ? connection.contains("keep-alive") : !connection.contains("close");
        return Parse::Complete;
    }

    QTcpSocket *m_socket;
    const HttpHandler &m_handler;
    QByteArray m_buffer;
    bool m_busy = false;         // an exchange is answering; later requests wait in m_buffer
    bool m_closing = false;      // the connection is being closed; nothing more is read
    bool m_continueSent = false; // "100 Continue" went out for the request being read
};

} // namespace

bool HttpRequest::hasHeader(const QByteArray &lowerName) const {
    for (const auto &h : headers) {
        if (h.first == lowerName)
            return true;
    }
    return false;
}

// Returns the first of repeated headers. An absent header and an empty one both give an empty
// value, so use hasHeader() to tell them apart.
QByteArray HttpRequest::header(const QByteArray &lowerName) const {
    for (const auto &h : headers) {
        if (h.first == lowerName)
            return h.second;
    }
    return {};
}

HttpExchange::HttpExchange(QTcpSocket *socket, bool keepAlive, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_keepAlive(keepAlive) {}

// lengthHeader is one full header line without its line end, and it decides how the client finds
// the end of the body.
void HttpExchange::writeHead(int status, const QByteArray &contentType, const HttpHeaders &extraHeaders,
                             const QByteArray &lengthHeader) {
    m_started = true;
    // The pointer is null once the socket is destroyed. m_started is set regardless, so the
    // calling method still runs through its normal states.
    if (!m_socket)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + httpReasonPhrase(status) + "\r\n";
    head += "Date: " + httpDate() + "\r\n";
    head += "Server: quorvane-local-backend\r\n";
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\n";
    for (const auto &h : extraHeaders)
        head += h.first + ": " + h.second + "\r\n";
    head += lengthHeader + "\r\n";
    head += m_keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);
}

void HttpExchange::respond(int status, const QByteArray &contentType, const QByteArray &body,
                           const HttpHeaders &extraHeaders) {
    // A second answer to the same request is silently dropped.
    if (m_started || m_done)
        return;
    writeHead(status, contentType, extraHeaders, "Content-Length: " + QByteArray::number(body.size()));
    if (m_socket)
        m_socket->write(body);
    finish();
}

void HttpExchange::respondJson(int status, const QByteArray &json, const HttpHeaders &extraHeaders) {
    respond(status, "application/json; charset=utf-8", json, extraHeaders);
}

void HttpExchange::beginStream(int status, const QByteArray &contentType, const HttpHeaders &extraHeaders) {
    if (m_started || m_done)
        return;
    writeHead(status, contentType, extraHeaders, "Transfer-Encoding: chunked");
}

void HttpExchange::writeChunk(const QByteArray &data) {
    // An empty chunk would end the body, so it is never written.
    if (!m_started || m_done || data.isEmpty() || !m_socket)
        return;
    // The size is in hexadecimal and counts the data alone: 26 bytes are announced as "1a".
    m_socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
}

void HttpExchange::endStream() {
    if (!m_started || m_done)
        return;
    if (m_socket)
        m_socket->write("0\r\n\r\n");
    finish();
}

void HttpExchange::abort() {
    if (m_done)
        return;
    // Works before or after the head was written. The state is settled before disconnecting, since
    // that call may emit signals at once.
    m_keepAlive = false;
    m_done = true;
    if (m_socket)
        m_socket->disconnectFromHost(); // what was written before still goes out
    emit finished(false);
}

void HttpExchange::finish() {
    // Set before the signal, so that a slot calling back into this exchange finds it closed.
    m_done = true;
    if (m_socket)
        m_socket->flush();
    emit finished(m_keepAlive);
}

HttpServer::HttpServer(HttpHandler handler, QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_handler(std::move(handler)) {
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection() signal can stand for several waiting sockets, hence the loop.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            new HttpConnection(socket, m_handler, this);
    });
}

bool HttpServer::listen(quint16 port) {
    // Port 0 lets the system choose a free port, which port() reports afterwards.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const {
    return m_server->serverPort();
}

QString HttpServer::errorString() const {
    return m_server->errorString();
}

QByteArray httpReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        // Unlisted codes get a generic phrase: 206 gives "OK", 418 gives "Error".
        return status >= 200 && status < 300 ? "OK" : "Error";
    }
}
