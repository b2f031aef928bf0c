#pragma once

#include "assistant/conversation_entry.h"
#include "assistant/sse_reader.h"
#include "core/result.h"

#include <QList>

#include <optional>

// One streamed piece of a reply: the candidates the service sent and the chunk's text (the text
// parts of the first candidate, joined).
struct GeminiChunk {
    QList<ConversationEntry> candidates;
    QString text;
    QString finishReason;
};

// Turns the body of a streamGenerateContent?alt=sse reply into chunks. After the first failure
// (an error event, a blocked prompt, a reply stopped for SAFETY or RECITATION, a malformed event)
// it reads nothing more.
class GeminiStreamParser {
public:
    struct Output {
        QList<GeminiChunk> chunks;
        std::optional<Failure> failure; // set once; the chunks before it are still valid
    };

    [[nodiscard]] Output feed(QByteArrayView bytes);

    // feed() in three steps, for a caller that parses large events on another thread: read()
    // takes the bytes and returns the events they complete, parse() turns those into chunks or
    // failures (it touches no parser, so any thread may run it), and accept() takes its result
    // and gives what feed() would have given. Nothing else may be read in between.
    using Parsed = QList<std::optional<Result<GeminiChunk>>>;
    [[nodiscard]] QList<SseReader::Event> read(QByteArrayView bytes);
    [[nodiscard]] static Parsed parse(const QList<SseReader::Event> &events);
    [[nodiscard]] Output accept(Parsed parsed);
    // The body has ended: fails when it was cut off, mid-event or before the chunk that carries
    // a finishReason (the service ends every complete reply with one).
    [[nodiscard]] std::optional<Failure> finish() const;
    [[nodiscard]] bool failed() const { return m_failed; }

    // The chunk or failure one event's data stands for; nullopt for an event that carries
    // neither (for example usage figures only).
    [[nodiscard]] static std::optional<Result<GeminiChunk>> parseEvent(const QString &data);

private:
    SseReader m_reader;
    bool m_failed = false;
    bool m_sawFinishReason = false;
};
