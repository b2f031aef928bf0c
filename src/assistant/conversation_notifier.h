#pragma once

#include "assistant/conversation_entry.h"
#include "assistant/conversation_list_model.h"
#include "assistant/conversation_store.h"
#include "assistant/conversation_summary_model.h"
#include "core/result.h"
#include "profile/info.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class ConversationStore;
class ErrorReporter;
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
    QString logo;     // its logo, kept apart from the text form (ConversationListModel::offerLogoReference)
};

// The assistant conversation (QML singleton `Assistant`). Its state is the visible
// conversation: after priming the greeting alone, then each question as typed, each followed by
// its reply once the reply's first chunk has arrived. A published conversation never changes.
// Priming runs when the holder is made and on every change of the profile: a new model chat with
// the eighteen priming turns replaces the old one and the reply being listened to is dropped.
// Offer ids already sent survive priming.
// With a ConversationStore, the conversation is kept: after each exchange that completed, was
// stopped or failed, the visible exchanges and the chat's history turns are saved, and the holder
// starts on the conversation saved last, its chat primed from the current profile and followed by
// the kept turns. A conversation last continued with another profile is not taken up at start: a
// profile change starts a new conversation and keeps the old one (a reply still arriving is
// stopped and kept with the old one). The kept conversations are listed; one can be opened and
// continued: its chat is primed from the current profile and followed by its own kept turns, and
// the offers it sent are its own.
class ConversationNotifier : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Assistant)
    QML_SINGLETON
    // The visible conversation, one row per entry (roles: role, text, fromUser, mark,
    // failureText, canRetry, note, offerName).
    Q_PROPERTY(ConversationListModel *entries READ entries CONSTANT)
    // A reply is being listened to: from sending a question until its stream ends or is stopped.
    Q_PROPERTY(bool replying READ replying NOTIFY replyingChanged)
    // The last exchange may be asked again (regenerate) or replaced (editLast): there is one, and
    // the chat is not busy with any exchange.
    Q_PROPERTY(bool canChangeLast READ canChangeLast NOTIFY canChangeLastChanged)
    // The last question as typed; empty when there is none.
    Q_PROPERTY(QString lastQuestion READ lastQuestion NOTIFY stateChanged)
    // The conversation has a question (so far only the greeting otherwise).
    Q_PROPERTY(bool hasQuestion READ hasQuestion NOTIFY stateChanged)
    // The title of the conversation shown ("New conversation" until it has a question).
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The kept conversations, the one continued last first (roles: conversationId, title,
    // dateText, current).
    Q_PROPERTY(ConversationSummaryModel *conversations READ conversations CONSTANT)
    // The name of the offer the next question will carry as things stand (the shown offer, not yet
    // sent in this conversation nor left out of the next question); empty: none.
    Q_PROPERTY(QString offerToAttach READ offerToAttach NOTIFY offerToAttachChanged)
public:
    // Returns the offer selected in the insights carousel, if any; read once per question.
    using ActiveOfferSource = std::function<std::optional<OfferForAssistant>()>;

    // `store` may be null: nothing is kept. Failures to keep go to `errors`.
    ConversationNotifier(InfoNotifier &info, GeminiModel &gemini, ActiveOfferSource activeOffer,
                         ConversationStore *store, ErrorReporter &errors, QObject *parent = nullptr);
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
    [[nodiscard]] QString offerToAttach() const;
    // Leaves the offer offerToAttach names out of the next question only: it goes with a later
    // question as it would have gone with this one.
    Q_INVOKABLE void leaveOutOffer();
    // The offer shown may have changed (the carousel turned, its offers arrived).
    Q_INVOKABLE void shownOfferChanged();
    // Ends the reply being listened to: what arrived stays, marked as stopped, and the exchange is
    // not recorded in the chat's history. Nothing happens when no reply is listened to.
    Q_INVOKABLE void stop();
    // Sends the question of the failed exchange at `row` (its question or its reply) again in
    // place: its partial reply is dropped and the new reply takes its position. The offer that
    // went with the question goes again unless it was recorded as sent meanwhile. Only the last
    // exchange can be retried; false when `row` is not a failed last exchange.
    Q_INVOKABLE bool retry(int row);
    // Asks the last question again: the same message as sent (the offer text included) replaces
    // the last exchange, whose turns leave the chat's history. False when !canChangeLast().
    Q_INVOKABLE bool regenerate();
    // Replaces the last question by `question` and sends it (with the offer the replaced message
    // carried, if any); the replaced exchange leaves the chat's history. False when
    // !canChangeLast() or `question` is empty.
    Q_INVOKABLE bool editLast(const QString &question);
    [[nodiscard]] bool canChangeLast() const;
    [[nodiscard]] QString lastQuestion() const;

    [[nodiscard]] bool replying() const { return !m_listening.isEmpty(); }
    [[nodiscard]] ConversationSummaryModel *conversations() const { return m_conversations; }
    [[nodiscard]] bool hasQuestion() const { return lastQuestionPosition() > 0; }
    [[nodiscard]] QString title() const;

    // The conversation shown as Markdown: its title as a heading, then each entry (the greeting
    // included) under "You" or "Assistant", with a stopped or failed exchange said so.
    Q_INVOKABLE QString markdown() const;
    // Writes markdown() to the local file `file` (all of it or nothing: a file already there
    // stays as it was when writing fails). False, with a notice, on failure.
    Q_INVOKABLE bool exportMarkdown(const QUrl &file);
    // A file name for the export: the title without characters file systems refuse, ".md".
    Q_INVOKABLE QString exportFileName() const;

    // Starts a new conversation: the greeting alone, a chat freshly primed from the profile, no
    // offer sent yet. The conversation shown stays in the list (a reply still arriving is stopped).
    Q_INVOKABLE void newConversation();
    // Continues the kept conversation `id`: its exchanges show, and its chat is primed from the
    // current profile followed by its kept turns. False when it cannot be read.
    Q_INVOKABLE bool openConversation(qint64 id);
    // Gives the kept conversation `id` the title `title` (on one line). False for an empty title
    // or an unknown conversation.
    Q_INVOKABLE bool renameConversation(qint64 id, const QString &title);
    // Deletes the kept conversation `id`; deleting the one shown starts a new conversation.
    Q_INVOKABLE void deleteConversation(qint64 id);
    // Deletes every kept conversation and starts a new one.
    Q_INVOKABLE void deleteAllConversations();
    // A failure as the chat tells the user about it, in plain words.
    [[nodiscard]] static QString failureInPlainWords(const Failure &failure);
    // The note shown above the reply that a replacement model answered first; never sent.
    [[nodiscard]] static QString modelChangeNote(const QString &shownName);
    // The notice after damaged records of kept conversations were set aside.
    [[nodiscard]] static QString setAsideNotice();
    // The notice after the export could not be written.
    [[nodiscard]] static QString exportFailedNotice();
    // The notice after the conversation could not be saved.
    [[nodiscard]] static QString saveFailedNotice();
    // The id of the kept conversation shown; 0 until its first exchange is saved.
    [[nodiscard]] qint64 conversationId() const { return m_conversationId; }
    // The conversation as it would be kept now: every exchange but the one being listened to.
    [[nodiscard]] KeptConversation kept() const;
    // A digest of the priming built from `profile`: equal digests, equal priming.
    [[nodiscard]] static QString primingDigest(const InfoState &profile);

    // `conversation` with a reply chunk applied at `position`: the entry there grows by the
    // chunk's text, or the chunk's first candidate becomes that entry.
    [[nodiscard]] static Conversation withChunk(Conversation conversation, qsizetype position,
                                                const GeminiChunk &chunk);

signals:
    void stateChanged();
    void titleChanged();
    // The reply listened to has ended; `completed`: without error.
    void replyEnded(bool completed);
    void replyingChanged();
    void canChangeLastChanged();
    void offerToAttachChanged();

private:
    struct Exchange {
        qsizetype questionPosition = 0;
        QString question;
        std::optional<OfferForAssistant> offer; // attached to the message as sent
    };
    // ProfileChanged: the profile changed (offers sent so far are not sent again); New: a new
    // conversation the user asked for (no offer sent yet); Latest: continues the conversation kept
    // last, when it was continued with the same priming; Chosen: continues the kept conversation
    // `chosen`.
    enum class Start { ProfileChanged, New, Latest, Chosen };
    // Opens a new chat primed from the current profile, after the conversation shown was left
    // (see leave()). Returns whether a kept conversation was taken up.
    bool prime(Start start, qint64 chosen = 0);
    // Leaves the conversation shown: a reply still arriving is stopped and, when `keep`, saved with
    // it as a stopped exchange.
    void leave(bool keep);
    // Shows on each question the offer that went with it.
    void showOffers();
    // Reads the kept conversations into the list.
    void refreshList();
    // Runs `work` on the store; a failure is reported with `notice`.
    bool onStore(const QString &what, const QString &notice, const std::function<void()> &work);
    // Takes up `kept`: the visible exchanges, their marks and notes, the chat's turns.
    void restore(const KeptConversation &kept, Conversation &visible, Conversation &history);
    // Saves the conversation as kept() gives it (when it has an exchange).
    void save();
    void publish(Conversation next);
    void cancelListening();
    // Sends `exchange` on the chat; its reply goes to the entry after the question. The message
    // is `message` when given, else the question with the offer when that offer was not sent yet.
    void send(Exchange exchange, const std::optional<QString> &message = std::nullopt);
    // The position of the last question, or -1.
    [[nodiscard]] qsizetype lastQuestionPosition() const;
    // Takes the last exchange (at `question`) out of the chat's history and of what is shown
    // after its question, with its marks and notes.
    void dropLast(qsizetype question);
    void updateCanChangeLast();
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
    QString m_leftOutOfferId;                   // left out of the next question
    QPointer<GeminiStream> m_stream;            // the stream listened to
    Exchange m_exchange;                        // the exchange listened to
    QHash<qsizetype, Exchange> m_failed;        // failed exchanges by question position
    QHash<qsizetype, ExchangeMark> m_marks;     // stopped and failed exchanges
    QHash<qsizetype, QString> m_notes;          // notes by question position
    // Offers attached to the message of the question at a position.
    QHash<qsizetype, OfferForAssistant> m_offers;
    // The turn pair the chat's history holds for the question at a position.
    struct Recorded {
        QString message;
        QString reply;
    };
    QHash<qsizetype, Recorded> m_recorded;
    ConversationStore *m_store;
    ErrorReporter &m_errors;
    qint64 m_conversationId = 0;
    QDateTime m_createdAt;
    QString m_title; // the kept title; empty: from the first question
    ConversationSummaryModel *m_conversations;
    QString m_digest; // primingDigest of the current priming
    bool m_canChangeLast = false;
    QTimer m_checkpoint; // the store's checkpoint after a save, on a turn of its own
};
