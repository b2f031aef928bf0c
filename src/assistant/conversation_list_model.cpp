/*
 * Presents the conversation as a flat list for QML and turns each new state into the smallest
 * fitting model signal. setEntries() compares the new conversation with the held one and reports
 * growth, changes, inserted rows or a reset. Marks, notes and offer marks are kept apart from the
 * entries, keyed by the row of the user's question, and data() looks them up through questionOf()
 * and endsExchange(). Text growth of the last reply is held back by a timer, so that quick chunks
 * share one signal.
 */
#include "assistant/conversation_list_model.h"
#include "offers/offer_logo_cache.h"

#include <QScopeGuard>

namespace {
// Lists that share their data are equal without comparing text, which keeps the check cheap for
// long conversations. Otherwise the full comparison decides.
bool sameEntry(const ConversationEntry &a, const ConversationEntry &b) {
    return (a.parts.isSharedWith(b.parts) && a.role == b.role) || a == b;
}
// A display frame.
constexpr int kGrowthIntervalMs = 16;
} // namespace

ConversationListModel::ConversationListModel(QObject *parent)
    : QAbstractListModel(parent) {
    // Single shot: setEntries() starts it again when the next growth arrives, so it does not run
    // while nothing changes.
    m_growthTimer.setSingleShot(true);
    m_growthTimer.setInterval(kGrowthIntervalMs);
    connect(&m_growthTimer, &QTimer::timeout, this, &ConversationListModel::announceGrowth);
}

// Called by the timer and also directly, to send a pending growth before other signals. Taking the
// row out and leaving -1 makes a second call do nothing.
void ConversationListModel::announceGrowth() {
    m_growthTimer.stop();
    const qsizetype row = std::exchange(m_grownRow, -1);
    if (row >= 0 && row < m_entries.size())
        emit dataChanged(index(int(row)), index(int(row)), {TextRole, Qt::DisplayRole});
}

int ConversationListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a row, and rows of a flat list have no children.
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
        // Only a failed exchange at the end of the conversation can be retried; a stopped one or
        // one followed by a newer question cannot.
        return mark && mark->kind == ExchangeMark::Kind::Failed && isLastExchange(questionOf(index.row()));
    }
    case NoteRole:
        return endsExchange(index.row()) ? m_notes.value(questionOf(index.row())) : QString();
    case OfferNameRole:
        return entry.role == QLatin1String("user") ? m_offerMarks.value(index.row()).name : QString();
    case OfferLogoRole:
        return entry.role == QLatin1String("user") ? m_offerMarks.value(index.row()).logoSource : QString();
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
            {CanRetryRole, "canRetry"},
            {NoteRole, "note"},
            {OfferNameRole, "offerName"},
            {OfferLogoRole, "offerLogo"}};
}

// Maps a row to the question it belongs to: a user row is its own question, and a reply belongs to
// the user row directly above. In user, model, model, row 1 gives 0, but row 2 gives -1 because
// the row above it is no question.
qsizetype ConversationListModel::questionOf(qsizetype row) const {
    if (row < 0 || row >= m_entries.size())
        return -1;
    if (m_entries.at(row).role == QLatin1String("user"))
        return row;
    if (row > 0 && m_entries.at(row - 1).role == QLatin1String("user"))
        return row - 1;
    return -1;
}

// True for the single row under which a mark or note is shown. For user, model, user, rows 1 and 2
// end their exchanges and row 0 does not.
bool ConversationListModel::endsExchange(qsizetype row) const {
    const qsizetype question = questionOf(row);
    if (question < 0)
        return false;
    const bool hasReply =
        question + 1 < m_entries.size() && m_entries.at(question + 1).role != QLatin1String("user");
    return row == (hasReply ? question + 1 : question);
}

const ExchangeMark *ConversationListModel::markAt(qsizetype row) const {
    const auto it = m_marks.constFind(questionOf(row));
    // The mark stands under the reply, or under the question when no reply arrived.
    return it != m_marks.constEnd() && endsExchange(row) ? &*it : nullptr;
}

bool ConversationListModel::isLastExchange(qsizetype question) const {
    if (question < 0)
        return false;
    // Replies after the question do not count; only a later user row makes the exchange an earlier
    // one.
    for (qsizetype row = question + 1; row < m_entries.size(); ++row) {
        if (m_entries.at(row).role == QLatin1String("user"))
            return false;
    }
    return true;
}

void ConversationListModel::markRowsChanged(qsizetype question, const QList<int> &roles) {
    if (question < 0 || question >= m_entries.size())
        return;
    // Covers the question and the row after it, because either may carry the mark. With 5 entries
    // and question 4, min(5, 4) stays on the last row.
    const qsizetype last = std::min(question + 1, m_entries.size() - 1);
    emit dataChanged(index(int(question)), index(int(last)), roles);
}

void ConversationListModel::setMarks(const QHash<qsizetype, ExchangeMark> &marks) {
    if (marks == m_marks)
        return;
    // Old and new keys together, so that a row whose mark was removed is redrawn too. A key in
    // both is announced twice, which only repeats a signal.
    QList<qsizetype> touched = m_marks.keys() + marks.keys();
    m_marks = marks;
    for (const qsizetype question : std::as_const(touched))
        markRowsChanged(question, {MarkRole, FailureTextRole, CanRetryRole});
}

void ConversationListModel::setNotes(const QHash<qsizetype, QString> &notes) {
    if (notes == m_notes)
        return;
    QList<qsizetype> touched = m_notes.keys() + notes.keys();
    // Stored before the signals go out, because views read the new value while handling them.
    m_notes = notes;
    for (const qsizetype question : std::as_const(touched))
        markRowsChanged(question, {NoteRole});
}

void ConversationListModel::setOfferMarks(const QHash<qsizetype, OfferMark> &marks) {
    if (marks == m_offerMarks)
        return;
    const QList<qsizetype> touched = m_offerMarks.keys() + marks.keys();
    m_offerMarks = marks;
    for (const qsizetype question : touched) {
        // Only the question's own row shows the offer, so the row after it needs no signal. Keys
        // outside the list are skipped.
        if (question >= 0 && question < m_entries.size())
            emit dataChanged(index(int(question)), index(int(question)), {OfferNameRole, OfferLogoRole});
    }
}

namespace {
constexpr QLatin1StringView depositLogo("deposit:");
constexpr QLatin1StringView creditLogo("credit:");
} // namespace

// The prefix keeps the kind of offer with the logo text, so offerLogoSource() can later pick the
// matching cache kind. No logo gives no reference.
QString ConversationListModel::offerLogoReference(bool credit, const QString &logoText) {
    return logoText.isEmpty() ? QString() : (credit ? creditLogo : depositLogo) + logoText;
}

QString ConversationListModel::offerLogoSource(const QString &reference) {
    for (const auto &[prefix, kind] : {std::pair{depositLogo, OfferLogoCache::Kind::Deposit},
                                       std::pair{creditLogo, OfferLogoCache::Kind::Credit}}) {
        if (reference.startsWith(prefix))
            return OfferLogoCache::instance().sourceFor(kind, reference.mid(prefix.size()));
    }
    return {};
}

// Cuts the name out between two known keys. In "{id: 3, name: Gold, annualFee: 0}" the text after
// ", name: " up to ", annualFee: " is "Gold". If either key is missing the next pair is tried, and
// then the result is empty.
QString ConversationListModel::offerName(const QString &textForm) {
    // The text form keeps the JSON form's key order: a deposit's name stands between its
    // offerName and website members, a credit card's between its name and annualFee members.
    for (const auto &[key, next] : {std::pair{QLatin1String(", offerName: "), QLatin1String(", website: ")},
                                    std::pair{QLatin1String(", name: "), QLatin1String(", annualFee: ")}}) {
        const qsizetype start = textForm.indexOf(key);
        if (start < 0)
            continue;
        const qsizetype from = start + key.size();
        const qsizetype end = textForm.indexOf(next, from);
        if (end >= 0)
            return textForm.mid(from, end - from);
    }
    return {};
}

// Handles three cases: a shorter list resets the model, a changed row of the old range is
// announced, and extra rows are inserted.
void ConversationListModel::setEntries(const Conversation &entries) {
    const qsizetype oldCount = m_entries.size();
    // A new question makes an earlier failed exchange no longer the last one; a first reply
    // chunk takes a mark or a note from its question.
    const auto refreshMarks = qScopeGuard([this, oldCount] {
        // Runs on every return path, after the entries are in place, so the rows are worked out
        // from the new list.
        if (m_entries.size() != oldCount) {
            for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it)
                markRowsChanged(it.key(), {MarkRole, FailureTextRole, CanRetryRole});
            for (auto it = m_notes.cbegin(); it != m_notes.cend(); ++it)
                markRowsChanged(it.key(), {NoteRole});
        }
    });
    if (entries.size() < oldCount) {
        // A growth still pending refers to the old list; the reset makes views read everything
        // again.
        m_grownRow = -1;
        m_growthTimer.stop();
        beginResetModel();
        m_entries = entries;
        endResetModel();
        return;
    }
    // Finds the first row that differs. If it reaches oldCount, the old rows are unchanged and
    // only new ones may follow.
    qsizetype firstChanged = 0;
    while (firstChanged < oldCount && sameEntry(m_entries.at(firstChanged), entries.at(firstChanged)))
        ++firstChanged;
    // Only the last row's text changed: a reply that grew.
    const bool grew = firstChanged == oldCount - 1 && entries.size() == oldCount &&
                      entries.last().role == m_entries.last().role;
    if (firstChanged < oldCount) {
        // Takes only the old number of rows, since the row count must not change before
        // beginInsertRows().
        m_entries = entries.first(oldCount);
        if (grew) {
            m_grownRow = firstChanged;
            // A running timer is not restarted, so steady chunks cannot postpone the signal:
            // chunks at 0, 5 and 12 ms share one at about 16 ms.
            if (!m_growthTimer.isActive())
                m_growthTimer.start();
        } else {
            announceGrowth();
            emit dataChanged(index(int(firstChanged)), index(int(oldCount - 1)));
        }
    }
    if (entries.size() > oldCount) {
        // A pending growth is sent before the insertion, so the finished reply is up to date when
        // the new rows appear.
        announceGrowth();
        beginInsertRows({}, int(oldCount), int(entries.size() - 1));
        m_entries = entries;
        endInsertRows();
    } else {
        // Taken over even when nothing differs, so the parts share data with the caller's list and
        // the next comparison can use the shortcut in sameEntry().
        m_entries = entries;
    }
}
