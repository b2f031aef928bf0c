/*
 * Feeds a conversation list to a QML view and keeps the view in step when a new list arrives. The
 * view reads through data() by role, while setSummaries() replaces the list and the current id
 * together and chooses between a full reset and signals for single rows. Both are replaced before
 * dataChanged goes out, because a view answers that signal by calling data() again.
 */
#include "assistant/conversation_summary_model.h"

#include <QLocale>

#include <algorithm>
#include <utility>

int ConversationSummaryModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_summaries.size());
}

QVariant ConversationSummaryModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_summaries.size())
        return {};
    const ConversationSummary &summary = m_summaries.at(index.row());
    switch (role) {
    case ConversationIdRole:
        return summary.id;
    case TitleRole:
    case Qt::DisplayRole:
        return summary.title;
    case DateTextRole:
        return dateText(summary.updatedAt);
    case CurrentRole:
        return summary.id == m_current;
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationSummaryModel::roleNames() const {
    return {{ConversationIdRole, "conversationId"},
            {TitleRole, "title"},
            {DateTextRole, "dateText"},
            {CurrentRole, "current"}};
}

QString ConversationSummaryModel::dateText(const QDateTime &updatedAt) {
    return QLocale().toString(updatedAt.toLocalTime(), QLocale::ShortFormat);
}

void ConversationSummaryModel::setSummaries(const QList<ConversationSummary> &summaries, qint64 current) {
    // Lengths are compared as well as ids, so before.at(row) below stays in range.
    const bool sameRows = std::equal(summaries.cbegin(), summaries.cend(), m_summaries.cbegin(),
                                     m_summaries.cend(), [](const auto &a, const auto &b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        m_summaries = summaries;
        m_current = current;
        endResetModel();
        emit countChanged();
        return;
    }
    const qint64 wasCurrent = m_current;
    const QList<ConversationSummary> before = std::exchange(m_summaries, summaries);
    m_current = current;
    for (qsizetype row = 0; row < m_summaries.size(); ++row) {
        const qint64 id = m_summaries.at(row).id;
        // The second test catches rows whose summary is equal but whose current mark moved: going
        // from id 3 to id 5 signals both those rows.
        if (!(before.at(row) == m_summaries.at(row)) || (id == wasCurrent) != (id == current))
            emit dataChanged(index(int(row)), index(int(row)));
    }
}
