#pragma once

#include "assistant/gemini_stream_parser.h"
#include "core/result.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QNetworkReply;

// The reply stream of one streamGenerateContent call. It ends exactly once: `finished` when the
// body ended without error after at least one chunk and a finishReason, otherwise `failed` with a
// readable message
// (it never holds the API key). Nothing is emitted from inside the call that created or started
// the stream, so listeners can connect after it returns.
class GeminiStream : public QObject {
    Q_OBJECT
public:
    enum class State { Waiting, Running, Finished, Failed };

    explicit GeminiStream(QObject *parent = nullptr);
    // Aborts a running request; no signal is emitted any more.
    ~GeminiStream() override;

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool isEnded() const { return m_state == State::Finished || m_state == State::Failed; }
    [[nodiscard]] int chunkCount() const { return m_chunkCount; }

    // Whole reply and error bodies larger than these fail the stream (one event: SseReader).
    static constexpr qint64 maxReplyBytes = 8 * 1024 * 1024;
    static constexpr qint64 maxErrorBodyBytes = 64 * 1024;
    // The most read from the reply in one turn of the event loop.
    static constexpr qint64 maxSliceBytes = 256 * 1024;
    // Events that carry at least this much text between them are parsed on a worker thread (a
    // long reply's event takes the window's thread several frames' time to parse); the stream
    // takes no other step meanwhile.
    static constexpr qsizetype parseElsewhereChars = 64 * 1024;

    // Reads `reply` (taking ownership) as an SSE body. The timer allows `chunkDeadlineMs` for the
    // first bytes and between two reads, and `totalDeadlineMs` for the whole reply. `secret` is
    // blanked out of every failure message.
    void attach(QNetworkReply *reply, int chunkDeadlineMs, int totalDeadlineMs, const QString &secret);
    // Ends a waiting stream with `failure` on the next turn of the event loop.
    void failSoon(const Failure &failure);
    // Offers the stream's failure, when it comes before any chunk, to `recovery` first, once.
    // When `recovery` returns true it has taken the stream over: nothing is emitted, and the
    // stream is waiting again, to be attached to a new request or failed.
    void setRecovery(std::function<bool(const Failure &)> recovery) { m_recovery = std::move(recovery); }
    // Tells listeners, before any chunk, that the request goes on with another model.
    void announceModelChange(const QString &shownName) { emit modelChanged(shownName); }

signals:
    // The request goes on with another model, named as the chat shows it.
    void modelChanged(const QString &shownName);
    void chunkReceived(const GeminiChunk &chunk);
    void finished();
    void failed(const Failure &failure);

private:
    // More of the body arrived, or the reply finished.
    void readAvailable();
    // Takes the next step with the body: delivers what was parsed, reads a slice, or ends the
    // stream once the reply has finished and everything it brought was delivered.
    void step();
    // The reply has finished and its body was read in full.
    void replyFinished();
    void fail(Failure failure);
    [[nodiscard]] bool withinLimits(qint64 bytes);
    // Emits the parser's output; false when the stream ended (or died) meanwhile.
    bool deliver(GeminiStreamParser::Output output);
    [[nodiscard]] static bool isLarge(const QList<SseReader::Event> &events);
    // Parses `events` on a worker thread; the result is taken and the next step taken once it
    // is back.
    void parseElsewhere(QList<SseReader::Event> events);
    // Keeps `output` for the next step when it holds anything.
    void take(GeminiStreamParser::Output output);

    State m_state = State::Waiting;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;      // between two reads
    QTimer m_totalDeadline; // for the whole reply
    qint64 m_bytesRead = 0;
    GeminiStreamParser m_parser;
    QByteArray m_errorBody; // body of a non-200 answer
    QString m_secret;
    std::function<bool(const Failure &)> m_recovery;
    int m_status = 0;
    int m_chunkCount = 0;
    std::optional<GeminiStreamParser::Output> m_parsed; // parsed from the last slice, not yet delivered
    bool m_readQueued = false; // the next step is due on the next turn of the event loop
    bool m_parsing = false;    // events are being parsed on a worker thread
    int m_attempt = 0;         // counts the failures: a parse from before one is dropped
};
