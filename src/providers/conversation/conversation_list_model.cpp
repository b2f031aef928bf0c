/*
 * Feeds the chat view from a copy of the conversation and works out the smallest set of row
 * signals for each new version. setEntries compares old and new rows from the top, reports the
 * changed tail, then inserts the added rows.
 */
#include "providers/conversation/conversation_list_model.h"

namespace {
bool sameEntry(const ConversationEntry &a, const ConversationEntry &b) {
    // Shared storage proves the parts equal without comparing their text; the full comparison runs
    // only when that shortcut fails.
    return (a.parts.isSharedWith(b.parts) && a.role == b.role) || a == b;
}
} // namespace

int ConversationListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ConversationEntry &entry = m_entries.at(index.row());
    switch (role) {
    case RoleRole:
        return entry.role;
    case TextRole:
    case Qt::DisplayRole:
        return entry.text();
    case FromUserRole:
        return entry.role == QLatin1String("user");
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationListModel::roleNames() const {
    return {{RoleRole, "role"}, {TextRole, "text"}, {FromUserRole, "fromUser"}};
}

void ConversationListModel::setEntries(const Conversation &entries) {
    const qsizetype oldCount = m_entries.size();
    // A shorter conversation counts as a new one and resets the view; past this point each old row
    // has a counterpart in entries.
    if (entries.size() < oldCount) {
        beginResetModel();
        m_entries = entries;
        endResetModel();
        return;
    }
    qsizetype firstChanged = 0;
    while (firstChanged < oldCount && sameEntry(m_entries.at(firstChanged), entries.at(firstChanged)))
        ++firstChanged;
    if (firstChanged < oldCount) {
        // Only the first oldCount entries are taken, so the row count still matches when
        // dataChanged is emitted. Going from 3 rows to 5 with row 2 changed reports row 2, then
        // inserts rows 3 to 4.
        m_entries = entries.first(oldCount);
        emit dataChanged(index(int(firstChanged)), index(int(oldCount - 1)));
    }
    if (entries.size() > oldCount) {
        beginInsertRows({}, int(oldCount), int(entries.size() - 1));
        m_entries = entries;
        endInsertRows();
    } else {
        m_entries = entries;
    }
}
