/*
 * Takes a streamed reply from raw bytes to chunks in three stages: the reader cuts the bytes into
 * events, each event's JSON becomes a chunk, a failure or nothing, and accept() folds those
 * results into the parser's state. The middle stage uses only its arguments. The failed flag is a
 * latch: once set, no more bytes reach the reader and later results are dropped. finish() belongs
 * after the last bytes, because it judges the reply by what the reader still holds and whether a
 * finish reason was ever seen.
 */
#include "assistant/gemini_stream_parser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
Failure failure(const QString &message, const QString &code) {
    // These failures are found inside a reply body, so they carry status 200; an error event
    // brings its own status instead.
    return Failure{message, code, 200};
}

// Compared exactly, case included; a chunk with another reason, such as STOP, stays an ordinary
// chunk.
const QStringList kStoppingFinishReasons{QStringLiteral("SAFETY"), QStringLiteral("RECITATION")};
} // namespace

GeminiStreamParser::Output GeminiStreamParser::feed(QByteArrayView bytes) {
    return accept(parse(read(bytes)));
}

QList<SseReader::Event> GeminiStreamParser::read(QByteArrayView bytes) {
    return m_failed ? QList<SseReader::Event>() : m_reader.feed(bytes);
}

GeminiStreamParser::Parsed GeminiStreamParser::parse(const QList<SseReader::Event> &events) {
    Parsed out;
    out.reserve(events.size());
    for (const SseReader::Event &event : events)
        out.append(parseEvent(event.data));
    return out;
}

GeminiStreamParser::Output GeminiStreamParser::accept(Parsed events) {
    Output out;
    if (m_failed)
        return out;
    for (std::optional<Result<GeminiChunk>> &parsed : events) {
        if (!parsed)
            continue;
        if (!parsed->ok()) {
            out.failure = parsed->failure();
            m_failed = true;
            // Drops the rest of the batch: chunk, chunk, failure, chunk gives two chunks and the
            // failure.
            break;
        }
        if (!parsed->value().finishReason.isEmpty())
            m_sawFinishReason = true;
        out.chunks.append(std::move(parsed->value()));
    }
    // Checked after the loop, so events completed ahead of the oversized one still deliver their
    // chunks, and a failure found in an event wins over this one.
    if (!m_failed && m_reader.tooLarge()) {
        out.failure = failure(QStringLiteral("The assistant's answer was too large: one event passed 1 MB."),
                              QStringLiteral("too_large"));
        m_failed = true;
    }
    return out;
}

std::optional<Failure> GeminiStreamParser::finish() const {
    // A failure already reported by accept() is not followed by a second one here.
    if (!m_failed && (m_reader.hasPartialEvent() || !m_sawFinishReason))
        return failure(QStringLiteral("The assistant's reply was cut off."), QStringLiteral("truncated"));
    return std::nullopt;
}

std::optional<Result<GeminiChunk>> GeminiStreamParser::parseEvent(const QString &data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Result<GeminiChunk>(
            failure(QStringLiteral("The assistant sent a malformed reply."), QStringLiteral("malformed")));
    const QJsonObject object = document.object();

    // toObject() gives an empty object when the key is absent or holds another type, so ordinary
    // chunks pass the test below.
    const QJsonObject serviceError = object.value(QStringLiteral("error")).toObject();
    if (!serviceError.isEmpty()) {
        Failure f;
        f.code = serviceError.value(QStringLiteral("status")).toString();
        f.httpStatus = serviceError.value(QStringLiteral("code")).toInt();
        f.message = serviceError.value(QStringLiteral("message")).toString();
        if (f.message.isEmpty())
            f.message = QStringLiteral("The assistant service reported an error.");
        return Result<GeminiChunk>(f);
    }

    const QJsonValue candidatesValue = object.value(QStringLiteral("candidates"));
    // An absent key is allowed, but an explicit null is not undefined and counts as malformed.
    if (!candidatesValue.isUndefined() && !candidatesValue.isArray())
        return Result<GeminiChunk>(
            failure(QStringLiteral("The assistant sent a malformed reply."), QStringLiteral("malformed")));
    const QJsonArray candidates = candidatesValue.toArray();
    if (candidates.isEmpty()) {
        const QString blockReason = object.value(QStringLiteral("promptFeedback"))
                                        .toObject()
                                        .value(QStringLiteral("blockReason"))
                                        .toString();
        if (!blockReason.isEmpty())
            return Result<GeminiChunk>(
                failure(QStringLiteral("The assistant refused the question (blocked: %1).").arg(blockReason),
                        blockReason));
        return std::nullopt;
    }

    GeminiChunk chunk;
    for (const QJsonValue &candidate : candidates) {
        // One bad candidate rejects the whole event, including the candidates already converted.
        if (!candidate.isObject())
            return Result<GeminiChunk>(failure(QStringLiteral("The assistant sent a malformed reply."),
                                               QStringLiteral("malformed")));
        chunk.candidates.append(
            ConversationEntry::fromJson(candidate.toObject().value(QStringLiteral("content")).toObject()));
    }
    // The first candidate alone decides the finish reason and the text; the list is known not to
    // be empty here.
    chunk.finishReason = candidates.first().toObject().value(QStringLiteral("finishReason")).toString();
    // Text that arrives in the same event as a stopping reason is dropped with it.
    if (kStoppingFinishReasons.contains(chunk.finishReason))
        return Result<GeminiChunk>(
            failure(QStringLiteral("The assistant stopped its reply (%1).").arg(chunk.finishReason),
                    chunk.finishReason));
    chunk.text = chunk.candidates.first().parts.join(QString());
    return Result<GeminiChunk>(std::move(chunk));
}
