#pragma once

#include "assistant/conversation_store.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The kept conversations as the list of conversations shows them, the one updated last first.
// Setting a list with the same conversations in the same order updates only the rows that
// changed; any other change resets the model (the list is short).
class ConversationSummaryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the conversation")
    // How many conversations are listed.
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    // conversationId: the kept conversation's id; title: its title; dateText: when it was last
    // continued, in the user's locale; current: it is the conversation shown.
    enum Role { ConversationIdRole = Qt::UserRole + 1, TitleRole, DateTextRole, CurrentRole };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<ConversationSummary> &summaries() const { return m_summaries; }
    // `current`: the id of the conversation shown (0: one not kept yet).
    void setSummaries(const QList<ConversationSummary> &summaries, qint64 current);
    // When a conversation was last continued, as the list says it.
    [[nodiscard]] static QString dateText(const QDateTime &updatedAt);

signals:
    void countChanged();

private:
    QList<ConversationSummary> m_summaries;
    qint64 m_current = 0;
};
