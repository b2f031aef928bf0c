#pragma once

#include "services/gemini/conversation_entry.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The visible conversation as a list model for the chat view, one row per entry. Publishing a
// conversation that extends or grows the previous one updates only the rows that changed, so a
// reply growing chunk by chunk never rebuilds the whole list.
class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the conversation")
public:
    enum Role { RoleRole = Qt::UserRole + 1, TextRole, FromUserRole };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const Conversation &entries() const { return m_entries; }
    void setEntries(const Conversation &entries);

private:
    Conversation m_entries;
};
