#include "assistant/conversation_list_model.h"

#include <QScopeGuard>

namespace {
bool sameEntry(const ConversationEntry &a, const ConversationEntry &b) {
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
    case MarkRole: {
        const ExchangeMark *mark = markAt(index.row());
        if (!mark)
            return QString();
        return mark->kind == ExchangeMark::Kind::Stopped ? QStringLiteral("stopped")
                                                         : QStringLiteral("failed");
    }
    case FailureTextRole: {
        const ExchangeMark *mark = markAt(index.row());
        return mark ? mark->failureText : QString();
    }
    case CanRetryRole: {
        const ExchangeMark *mark = markAt(index.row());
        return mark && mark->kind == ExchangeMark::Kind::Failed && isLastExchange(questionOf(index.row()));
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationListModel::roleNames() const {
    return {{RoleRole, "role"},
            {TextRole, "text"},
            {FromUserRole, "fromUser"},
            {MarkRole, "mark"},
            {FailureTextRole, "failureText"},
            {CanRetryRole, "canRetry"}};
}

qsizetype ConversationListModel::questionOf(qsizetype row) const {
    if (row < 0 || row >= m_entries.size())
        return -1;
    if (m_entries.at(row).role == QLatin1String("user"))
        return row;
    if (row > 0 && m_entries.at(row - 1).role == QLatin1String("user"))
        return row - 1;
    return -1;
}

const ExchangeMark *ConversationListModel::markAt(qsizetype row) const {
    const qsizetype question = questionOf(row);
    const auto it = m_marks.constFind(question);
    if (it == m_marks.constEnd())
        return nullptr;
    const bool hasReply =
        question + 1 < m_entries.size() && m_entries.at(question + 1).role != QLatin1String("user");
    // The mark stands under the reply, or under the question when no reply arrived.
    return row == (hasReply ? question + 1 : question) ? &*it : nullptr;
}

bool ConversationListModel::isLastExchange(qsizetype question) const {
    if (question < 0)
        return false;
    for (qsizetype row = question + 1; row < m_entries.size(); ++row) {
        if (m_entries.at(row).role == QLatin1String("user"))
            return false;
    }
    return true;
}

void ConversationListModel::markRowsChanged(qsizetype question) {
    if (question < 0 || question >= m_entries.size())
        return;
    const qsizetype last = std::min(question + 1, m_entries.size() - 1);
    emit dataChanged(index(int(question)), index(int(last)), {MarkRole, FailureTextRole, CanRetryRole});
}

void ConversationListModel::setMarks(const QHash<qsizetype, ExchangeMark> &marks) {
    if (marks == m_marks)
        return;
    QList<qsizetype> touched = m_marks.keys() + marks.keys();
    m_marks = marks;
    for (const qsizetype question : std::as_const(touched))
        markRowsChanged(question);
}

void ConversationListModel::setEntries(const Conversation &entries) {
    const qsizetype oldCount = m_entries.size();
    // A new question makes an earlier failed exchange no longer the last one.
    const auto refreshMarks = qScopeGuard([this, oldCount] {
        if (m_entries.size() != oldCount) {
            for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it)
                markRowsChanged(it.key());
        }
    });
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
