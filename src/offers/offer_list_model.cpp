#include "offers/offer_list_model.h"

#include <algorithm>

OfferListModel::OfferListModel(QObject *parent, int limit, Paging paging)
    : QAbstractListModel(parent)
    , m_limit(limit)
    , m_paging(std::move(paging)) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(100);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        if (m_paging.canAsk && m_paging.canAsk())
            m_paging.ask();
    });
}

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
    if (canFetchMore(parent))
        m_debounce.start();
}

void OfferListModel::setFetchMoreDebounce(int ms) {
    if (ms == m_debounce.interval())
        return;
    m_debounce.setInterval(ms);
    emit fetchMoreDebounceChanged();
}

void OfferListModel::setRows(const QList<OfferCardData> &all) {
    const QList<OfferCardData> rows = m_limit >= 0 && all.size() > m_limit ? all.first(m_limit) : all;
    if (rows == m_rows)
        return;
    const qsizetype old = m_rows.size();
    const auto sameOffer = [](const OfferCardData &a, const OfferCardData &b) { return a.id == b.id; };
    const bool keepsPrefix =
        rows.size() >= old && std::equal(m_rows.begin(), m_rows.end(), rows.begin(), sameOffer);
    if (!keepsPrefix) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        emit countChanged();
        return;
    }
    const QList<OfferCardData> before = m_rows;
    if (rows.size() > old) {
        beginInsertRows({}, int(old), int(rows.size() - 1));
        m_rows = rows;
        endInsertRows();
    } else {
        m_rows = rows;
    }
    for (qsizetype i = 0; i < old; ++i)
        if (!(before.at(i) == rows.at(i)))
            emit dataChanged(index(int(i)), index(int(i)));
    if (rows.size() != old)
        emit countChanged();
}
