#pragma once

#include "assistant/conversation_entry.h"
#include "assistant/conversation_list_model.h"
#include "core/result.h"
#include "profile/info.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class GeminiChat;
class GeminiStream;
class GeminiModel;
class InfoNotifier;
class QJSEngine;
class QQmlEngine;
struct GeminiChunk;

// The offer the carousel shows, as the assistant is told about it.
struct OfferForAssistant {
    QString id;
    QString textForm; // plain map notation of the offer's JSON form
};

// The assistant conversation (QML singleton `Assistant`). Its state is the visible
// conversation: after priming the greeting alone, then each question as typed, each followed by
// its reply once the reply's first chunk has arrived. A published conversation never changes.
// Priming runs when the holder is made and on every change of the profile: a new model chat with
// the eighteen priming turns replaces the old one and the reply being listened to is dropped.
// Offer ids already sent survive priming.
class ConversationNotifier : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Assistant)
    QML_SINGLETON
    // The visible conversation, one row per entry (roles: role, text, fromUser, mark,
    // failureText, canRetry, note).
    Q_PROPERTY(ConversationListModel *entries READ entries CONSTANT)
    // A reply is being listened to: from sending a question until its stream ends or is stopped.
    Q_PROPERTY(bool replying READ replying NOTIFY replyingChanged)
public:
    // Returns the offer selected in the insights carousel, if any; read once per question.
    using ActiveOfferSource = std::function<std::optional<OfferForAssistant>()>;

    ConversationNotifier(InfoNotifier &info, GeminiModel &gemini, ActiveOfferSource activeOffer,
                         QObject *parent = nullptr);
    ~ConversationNotifier() override;
    // The conversation of the current run (see SingletonSource).
    static ConversationNotifier *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const Conversation &state() const { return m_state; }
    [[nodiscard]] ConversationListModel *entries() const { return m_entries; }
    [[nodiscard]] const QSet<QString> &sentOfferIds() const { return m_sentOfferIds; }
    // The model chat of the current priming.
    [[nodiscard]] GeminiChat *chat() const { return m_chat; }
    // The model handle the chats run on.
    [[nodiscard]] GeminiModel &gemini() const { return m_gemini; }

    // Shows `question` at once and sends it (with the shown offer's text form the first time
    // that offer goes out) on the chat; the reply grows the entry after the question. Does not
    // wait for the reply; a failed reply keeps what had arrived and is marked with the failure.
    Q_INVOKABLE void sendMessage(const QString &question);
    // Ends the reply being listened to: what arrived stays, marked as stopped, and the exchange is
    // not recorded in the chat's history. Nothing happens when no reply is listened to.
    Q_INVOKABLE void stop();
    // Sends the question of the failed exchange at `row` (its question or its reply) again in
    // place: its partial reply is dropped and the new reply takes its position. The offer that
    // went with the question goes again unless it was recorded as sent meanwhile. Only the last
    // exchange can be retried; false when `row` is not a failed last exchange.
    Q_INVOKABLE bool retry(int row);

    [[nodiscard]] bool replying() const { return !m_listening.isEmpty(); }
    // A failure as the chat tells the user about it, in plain words.
    [[nodiscard]] static QString failureInPlainWords(const Failure &failure);
    // The note shown above the reply that a replacement model answered first; never sent.
    [[nodiscard]] static QString modelChangeNote(const QString &shownName);

    // `conversation` with a reply chunk applied at `position`: the entry there grows by the
    // chunk's text, or the chunk's first candidate becomes that entry.
    [[nodiscard]] static Conversation withChunk(Conversation conversation, qsizetype position,
                                                const GeminiChunk &chunk);

signals:
    void stateChanged();
    // The reply listened to has ended; `completed`: without error.
    void replyEnded(bool completed);
    void replyingChanged();

private:
    struct Exchange {
        qsizetype questionPosition = 0;
        QString question;
        std::optional<OfferForAssistant> offer; // attached to the message as sent
    };
    void prime();
    void publish(Conversation next);
    void cancelListening();
    // Sends `exchange` on the chat; its reply goes to the entry after the question.
    void send(Exchange exchange);
    void mark(qsizetype questionPosition, ExchangeMark mark);

    InfoNotifier &m_info;
    GeminiModel &m_gemini;
    ActiveOfferSource m_activeOffer;
    ConversationListModel *m_entries;
    InfoState m_profile;
    Conversation m_state;
    GeminiChat *m_chat = nullptr;
    QList<QMetaObject::Connection> m_listening; // the reply stream of the last question
    QSet<QString> m_sentOfferIds;               // only grows; survives priming
    QPointer<GeminiStream> m_stream;            // the stream listened to
    Exchange m_exchange;                        // the exchange listened to
    QHash<qsizetype, Exchange> m_failed;        // failed exchanges by question position
    QHash<qsizetype, ExchangeMark> m_marks;     // stopped and failed exchanges
    QHash<qsizetype, QString> m_notes;          // notes by question position
};
