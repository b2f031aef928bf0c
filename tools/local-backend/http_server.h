#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <functional>

class QTcpServer;
class QTcpSocket;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One parsed HTTP/1.1 request. Header names are lower-cased; values are kept as received.
struct HttpRequest {
    QByteArray method;
    QByteArray path;  // the request target before '?', still percent-encoded
    QByteArray query; // the raw text after '?', still percent-encoded (empty when absent)
    HttpHeaders headers;
    QByteArray body;
    QHostAddress peer;

    [[nodiscard]] bool hasHeader(const QByteArray &lowerName) const;
    [[nodiscard]] QByteArray header(const QByteArray &lowerName) const;
};

// The answer to one request. It lives as a child of its connection, so a timer or callback bound
// to it dies with the connection. Exactly one of respond() or beginStream() ... endStream()/abort()
// is used per exchange; finished() is emitted once, when the connection may read the next request.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    HttpExchange(QTcpSocket *socket, bool keepAlive, QObject *parent);

    // A complete response with a Content-Length body.
    void respond(int status, const QByteArray &contentType, const QByteArray &body,
                 const HttpHeaders &extraHeaders = {});
    void respondJson(int status, const QByteArray &json, const HttpHeaders &extraHeaders = {});

    // A streamed response in chunked transfer encoding.
    void beginStream(int status, const QByteArray &contentType, const HttpHeaders &extraHeaders = {});
    void writeChunk(const QByteArray &data);
    void endStream();

    // Closes the connection without finishing the response: what was written still goes out, the
    // last chunk of a chunked body never does.
    void abort();

    [[nodiscard]] bool isDone() const { return m_done; }

signals:
    void finished(bool keepAlive);

private:
    void writeHead(int status, const QByteArray &contentType, const HttpHeaders &extraHeaders,
                   const QByteArray &lengthHeader);
    void finish();

    QPointer<QTcpSocket> m_socket;
    bool m_keepAlive = true;
    bool m_started = false;
    bool m_done = false;
};

using HttpHandler = std::function<void(const HttpRequest &, HttpExchange *)>;

// A small HTTP/1.1 server on 127.0.0.1: keep-alive, Content-Length request bodies, pipelined
// requests answered strictly in order, complete and chunked responses. Single-threaded.
class HttpServer : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(HttpHandler handler, QObject *parent = nullptr);

    bool listen(quint16 port);
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString errorString() const;

private:
    QTcpServer *m_server;
    HttpHandler m_handler;
};

[[nodiscard]] QByteArray httpReasonPhrase(int status);
