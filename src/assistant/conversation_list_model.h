#pragma once

#include "assistant/conversation_entry.h"

#include <QAbstractListModel>
#include <QHash>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// How an exchange ended when it did not complete: stopped by the user, or failed (with the
// failure in plain words).
struct ExchangeMark {
    enum class Kind { Stopped, Failed };
    Kind kind = Kind::Stopped;
    QString failureText;

    [[nodiscard]] bool operator==(const ExchangeMark &) const = default;
};

// The visible conversation as a list model for the chat view, one row per entry. Publishing a
// conversation that extends or grows the previous one updates only the rows that changed, so a
// reply growing chunk by chunk never rebuilds the whole list. A reply that grows is announced at
// most once a display frame (its text role only): a fast stream sends many chunks a frame, and each
// announcement hands the whole text to the view again.
class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the conversation")
public:
    // mark: "stopped", "failed" or "" on the row that ends a marked exchange (its reply, or its
    // question when no reply arrived); failureText: the failure in plain words; canRetry: a
    // failed exchange that is the last of the conversation; note: what the chat tells the user
    // about the exchange besides the reply (it never goes to the service), on the same row;
    // offerName, offerLogo: on a question, the name and the logo's image source of the offer that
    // went with it (no logo: empty).
    enum Role {
        RoleRole = Qt::UserRole + 1,
        TextRole,
        FromUserRole,
        MarkRole,
        FailureTextRole,
        CanRetryRole,
        NoteRole,
        OfferNameRole,
        OfferLogoRole
    };
    // The offer shown under a question.
    struct OfferMark {
        QString name;
        QString logoSource;
        [[nodiscard]] bool operator==(const OfferMark &) const = default;
    };

    explicit ConversationListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const Conversation &entries() const { return m_entries; }
    void setEntries(const Conversation &entries);
    // Announces now the growth of the row whose text grew since it was last announced, if any
    // (a reply that has ended is shown whole at once).
    void announceGrowth();
    // Marks by the position of the exchange's question.
    void setMarks(const QHash<qsizetype, ExchangeMark> &marks);
    // Notes by the position of the exchange's question.
    void setNotes(const QHash<qsizetype, QString> &notes);
    // The offers that went with the questions, by question position.
    void setOfferMarks(const QHash<qsizetype, OfferMark> &marks);
    // The offer's name in its text form (see offerTextForm()); empty when it names none.
    [[nodiscard]] static QString offerName(const QString &textForm);
    // An offer's logo as a kept question holds it: "deposit:" or "credit:" and the logo's text,
    // decoded by that kind's card rule (OfferLogoCache). Empty for an empty text.
    [[nodiscard]] static QString offerLogoReference(bool credit, const QString &logoText);
    // The image source of a logo reference; empty for none, or a kind this version does not know.
    [[nodiscard]] static QString offerLogoSource(const QString &reference);
    // The position of the question of the exchange that `row` belongs to, or -1.
    [[nodiscard]] qsizetype questionOf(qsizetype row) const;

private:
    // Whether `row` ends the exchange of its question: the reply, or the question when no reply
    // arrived.
    [[nodiscard]] bool endsExchange(qsizetype row) const;
    // The mark shown on `row`, if any.
    [[nodiscard]] const ExchangeMark *markAt(qsizetype row) const;
    [[nodiscard]] bool isLastExchange(qsizetype question) const;
    void markRowsChanged(qsizetype question, const QList<int> &roles);

    Conversation m_entries;
    QHash<qsizetype, ExchangeMark> m_marks;
    QHash<qsizetype, QString> m_notes;
    QHash<qsizetype, OfferMark> m_offerMarks;
    qsizetype m_grownRow = -1; // grew, not announced yet
    QTimer m_growthTimer;
};
