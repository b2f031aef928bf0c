/*
 * Holds the offer rows a view shows and turns each new full list into the smallest model change it
 * can: updates in place, an insertion at the end, or a reset. Requests for more rows run the other
 * way: fetchMore() starts a single-shot timer, whose timeout calls the paging callbacks.
 */
#include "offers/offer_list_model.h"

#include <algorithm>

OfferListModel::OfferListModel(QObject *parent, int limit, Paging paging)
    : QAbstractListModel(parent)
    , m_limit(limit)
    , m_paging(std::move(paging)) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(100);
    // The state may have changed during the wait, so canAsk is checked again before asking. With
    // 100 ms, requests at 0, 60 and 90 ms lead to one call at about 190 ms.
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        if (m_paging.canAsk && m_paging.canAsk())
            m_paging.ask();
    });
}

// The list is flat, so a valid parent, which is a row, has no children.
int OfferListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant OfferListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OfferCardData &row = m_rows.at(index.row());
    switch (role) {
    case OfferIdRole:
        return row.id;
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case FigureTextRole:
        return row.figureText;
    case LogoSourceRole:
        return row.logoSource;
    case LinkRole:
        return row.link;
    case TooltipRole:
        return row.tooltip;
    default:
        return {};
    }
}

QHash<int, QByteArray> OfferListModel::roleNames() const {
    return {
        {OfferIdRole, QByteArrayLiteral("offerId")},       {TitleRole, QByteArrayLiteral("title")},
        {SubtitleRole, QByteArrayLiteral("subtitle")},     {FigureTextRole, QByteArrayLiteral("figureText")},
        {LogoSourceRole, QByteArrayLiteral("logoSource")}, {LinkRole, QByteArrayLiteral("link")},
        {TooltipRole, QByteArrayLiteral("tooltip")},
    };
}

bool OfferListModel::canFetchMore(const QModelIndex &parent) const {
    return !parent.isValid() && m_paging.canAsk && m_paging.canAsk();
}

void OfferListModel::fetchMore(const QModelIndex &parent) {
    // Starting a running timer restarts it, which merges a burst of requests into one.
    if (canFetchMore(parent))
        m_debounce.start();
}

void OfferListModel::setFetchMoreDebounce(int ms) {
    if (ms == m_debounce.interval())
        return;
    m_debounce.setInterval(ms);
    emit fetchMoreDebounceChanged();
}

// Takes the full list, not just the new page. With 10 rows held, 12 given and row 3 altered, row 3
// is replaced, rows 10 to 11 are inserted, then dataChanged goes out for row 3 and countChanged
// once.
void OfferListModel::setRows(const QList<OfferCardData> &all) {
    const qsizetype size = m_limit >= 0 ? std::min<qsizetype>(all.size(), m_limit) : all.size();
    const qsizetype old = m_rows.size();
    // One pass over the rows shown: the same offers in the same places (otherwise a reset), and
    // which of them show something new.
    QList<qsizetype> changed;
    // A shorter list cannot be a continuation, so it resets without comparing rows.
    bool keepsOffers = size >= old;
    for (qsizetype i = 0; keepsOffers && i < old; ++i) {
        if (sameCard(m_rows.at(i), all.at(i)))
            continue;
        // A differing card with the same id is an update; another id at this place ends the loop
        // and forces the reset.
        keepsOffers = sameText(m_rows.at(i).id, all.at(i).id);
        changed.append(i);
    }
    if (!keepsOffers) {
        beginResetModel();
        // A copy of its own: appending to `all` later never copies what this model holds.
        m_rows = QList<OfferCardData>(all.begin(), all.begin() + size);
        endResetModel();
        emit countChanged();
        return;
    }
    for (const qsizetype i : changed)
        m_rows[i] = all.at(i);
    if (size > old) {
        // Qt expects the first and last new row, both inclusive, before the rows are added.
        beginInsertRows({}, int(old), int(size - 1));
        for (qsizetype i = old; i < size; ++i)
            m_rows.append(all.at(i));
        endInsertRows();
    }
    for (const qsizetype i : changed)
        emit dataChanged(index(int(i)), index(int(i)));
    if (size != old)
        emit countChanged();
}
