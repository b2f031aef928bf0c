#pragma once

#include "assistant/conversation_entry.h"

#include <QObject>
#include <QPointer>

class GeminiModel;
class GeminiStream;

// A chat on the model: its own history (not what the user sees) and a queue of messages.
// Invariant: one exchange runs at a time, in the order sent; each request carries the history as
// it stood when the previous exchange ended. The history gains the message as sent and the whole
// reply, merged into one "model" entry, only after a stream that ended without error and carried
// at least one chunk; any other exchange leaves it unchanged.
class GeminiChat : public QObject {
    Q_OBJECT
public:
    GeminiChat(GeminiModel &model, Conversation history, QObject *parent = nullptr);

    [[nodiscard]] const Conversation &history() const { return m_history; }
    // Exchanges sent and not yet ended (the running one included).
    [[nodiscard]] qsizetype pendingCount() const { return m_queue.size(); }

    // Queues `message` and returns the stream of its reply. The chat owns the stream and deletes
    // it soon after it has ended; listeners bind their connections to a context of their own.
    GeminiStream *sendMessageStream(const ConversationEntry &message);
    // Ends the exchange of `stream` without recording it: a running request is aborted and the
    // next queued one starts; a queued one is dropped. The stream emits nothing more.
    void cancel(GeminiStream *stream);
    // Drops the history's last exchange (message and reply) when no exchange is under way and the
    // history holds more than `keep` turns. Returns whether it did.
    bool removeLastExchange(qsizetype keep);

private:
    struct Exchange {
        ConversationEntry message;
        QPointer<GeminiStream> stream;
        QString reply; // the chunks' texts so far (grows in place: nothing else holds it)
    };
    void startNext();
    void endFront(bool completed);

    GeminiModel &m_model;
    Conversation m_history;
    QList<Exchange> m_queue; // front: the running exchange
    bool m_running = false;
};
