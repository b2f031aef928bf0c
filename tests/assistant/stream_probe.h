#pragma once

#include "assistant/gemini_stream.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <optional>

// Listens to one reply stream and records what it delivered.
class StreamProbe : public QObject {
public:
    explicit StreamProbe(GeminiStream *stream) {
        connect(stream, &GeminiStream::chunkReceived, this,
                [this](const GeminiChunk &c) { chunks << c.text; });
        connect(stream, &GeminiStream::finished, this, [this] { ended = true; });
        connect(stream, &GeminiStream::failed, this, [this](const Failure &f) {
            ended = true;
            failure = f;
        });
    }

    // Waits for the end of the stream; false when it did not end within `ms`.
    bool wait(int ms = 15000) {
        return QTest::qWaitFor([this] { return ended; }, ms);
    }
    [[nodiscard]] bool completed() const { return ended && !failure; }
    [[nodiscard]] QString text() const { return chunks.join(QString()); }

    QStringList chunks;
    bool ended = false;
    std::optional<Failure> failure;
};
