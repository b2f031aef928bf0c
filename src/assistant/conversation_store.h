#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class StoreService;
class StoredRecord;

// One exchange of a kept conversation: what the user saw and what the service chat holds.
struct KeptExchange {
    QString question;             // as typed
    std::optional<QString> reply; // the visible reply; nothing when no chunk arrived
    QString offerId;              // the offer attached to the message sent; empty: none
    QString offerText;            // that offer's text form
    QString offerLogo;            // that offer's logo (see ConversationListModel::offerLogoReference)
    // The message as the service chat's history holds it (the question, or the question with the
    // offer); nothing when the exchange is not in that history (stopped, failed, cut short).
    std::optional<QString> message;
    // The reply as that history holds it, when it differs from the visible one (a reply that kept
    // arriving after the next question was sent).
    std::optional<QString> serviceReply;
    QString mark;        // "", "stopped" or "failed"
    QString failureText; // a failed exchange's failure in plain words
    QString note;        // what the chat said about the exchange besides the reply

    [[nodiscard]] bool inHistory() const { return message.has_value(); }
    // The reply turn of the service history.
    [[nodiscard]] QString historyReply() const { return serviceReply.value_or(reply.value_or(QString())); }
    [[nodiscard]] bool operator==(const KeptExchange &) const = default;
};

// A kept conversation. The priming turns are never kept: they hold the statement, which the
// profile owns; a continued conversation is primed from the current profile.
struct KeptConversation {
    qint64 id = 0; // 1 and up
    QString title;
    QDateTime createdAt; // UTC
    QDateTime updatedAt; // UTC
    QStringList sentOfferIds;
    QString profileDigest; // of the priming it was last continued with
    QList<KeptExchange> exchanges;
};

// A conversation as the list of conversations shows it.
struct ConversationSummary {
    qint64 id = 0;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;

    [[nodiscard]] bool operator==(const ConversationSummary &) const = default;
};

// The kept conversations in the local store: one "Conversation" record per conversation and one
// "ConversationExchange" record per exchange, keyed (conversation id << positionBits) + position,
// so a conversation's exchanges are one key range in order. A save writes the header and only
// the exchanges that changed since the last save of the same conversation, in one transaction.
// A record that cannot be read is moved to "SetAsideRecord" and left out; loading never fails
// because of one. Store failures throw StoreError.
class ConversationStore {
public:
    static constexpr int positionBits = 20;
    [[nodiscard]] static qint64 exchangeKey(qint64 conversation, qsizetype position) {
        return (conversation << positionBits) + position;
    }

    explicit ConversationStore(StoreService &store);

    struct Loaded {
        std::optional<KeptConversation> conversation;
        int setAside = 0; // damaged records moved aside while loading
    };
    // The conversation updated last.
    [[nodiscard]] Loaded loadLatest();
    [[nodiscard]] Loaded load(qint64 id);
    // Every readable conversation, the one updated last first. `setAside` counts damaged headers
    // moved aside meanwhile.
    [[nodiscard]] QList<ConversationSummary> list(int *setAside = nullptr);
    // An id no kept conversation has.
    [[nodiscard]] qint64 newId();
    // Leaves the store's checkpoint to checkpoint(): a long reply is written in one turn and
    // copied into the store's data file in another.
    void save(const KeptConversation &conversation);
    // Runs what save() left to do.
    void checkpoint();
    // Gives the kept conversation `id` the title `title`; its exchanges and times stay. False when
    // no readable conversation has that id.
    bool rename(qint64 id, const QString &title);
    void remove(qint64 id);
    void removeAll();

    // A conversation's title: its first question on one line, at most 60 characters.
    [[nodiscard]] static QString titleFor(const QString &question);

    [[nodiscard]] static StoredRecord toStored(qint64 conversation, qsizetype position,
                                               const KeptExchange &e);
    [[nodiscard]] static StoredRecord toStored(const KeptConversation &header);

private:
    // The headers that read, the damaged ones moved aside (with their exchanges).
    QList<KeptConversation> readHeaders(int &setAside);
    void setAside(const QList<StoredRecord> &records, const QString &reason);

    StoreService &m_store;
    qint64 m_lastIssued = 0;
    qint64 m_savedId = 0;        // the conversation whose stored exchanges are m_saved
    QList<KeptExchange> m_saved; // as last written or read, by position
};
