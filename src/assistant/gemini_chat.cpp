/*
 * Works through a queue of messages and records the exchanges that complete. sendMessageStream()
 * appends and starts the message if nothing runs; the stream's end, or cancel() on the running
 * one, leads to endFront(), which removes the front and starts the next.
 */
#include "assistant/gemini_chat.h"

#include "assistant/gemini_model.h"
#include "assistant/gemini_stream.h"

GeminiChat::GeminiChat(GeminiModel &model, Conversation history, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_history(std::move(history)) {}

GeminiStream *GeminiChat::sendMessageStream(const ConversationEntry &message) {
    auto *stream = new GeminiStream(this);
    // Connected before any listener, so the history is up to date when listeners hear the end.
    connect(stream, &GeminiStream::chunkReceived, this, [this, stream](const GeminiChunk &chunk) {
        if (!m_queue.isEmpty() && m_queue.front().stream == stream)
            m_queue.front().reply += chunk.text;
    });
    connect(stream, &GeminiStream::finished, this, [this] { endFront(true); });
    connect(stream, &GeminiStream::failed, this, [this] { endFront(false); });
    m_queue.append(Exchange{message, stream, {}});
    if (!m_running)
        startNext();
    return stream;
}

void GeminiChat::cancel(GeminiStream *stream) {
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (m_queue.at(i).stream != stream)
            continue;
        // Cut off first, so that no later signal of this stream reaches endFront() and removes a
        // different exchange.
        if (stream)
            stream->disconnect(this);
        if (i == 0 && m_running) {
            endFront(false); // deleting the stream aborts its request
            return;
        }
        m_queue.removeAt(i);
        if (stream)
            stream->deleteLater();
        return;
    }
}

bool GeminiChat::removeLastExchange(qsizetype keep) {
    // With keep 18, a history of 20 entries shrinks to 18, and one of 18 is left alone.
    if (!m_queue.isEmpty() || m_history.size() < keep + 2)
        return false;
    m_history.resize(m_history.size() - 2);
    return true;
}

void GeminiChat::startNext() {
    if (m_queue.isEmpty())
        return;
    m_running = true;
    Exchange &next = m_queue.front();
    m_model.startStream(m_history + Conversation{next.message}, next.stream);
}

void GeminiChat::endFront(bool completed) {
    Q_ASSERT(!m_queue.isEmpty());
    Exchange done = m_queue.takeFirst();
    m_running = false;
    // Recorded before startNext(), so the next request already carries this pair.
    if (completed) {
        m_history.append(done.message);
        m_history.append(ConversationEntry::model(std::move(done.reply)));
    }
    // This can run inside the stream's own signal, so deletion waits for the event loop.
    if (done.stream)
        done.stream->deleteLater();
    startNext();
}
