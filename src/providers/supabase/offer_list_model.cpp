/*
 * Serves a list of offer records as model rows, reading the id out of each record on demand and
 * announcing a new list with the narrowest change that fits.
 */
#include "providers/supabase/offer_list_model.h"

#include <QMetaProperty>

namespace {
// Goes through the meta-object, so the model needs no knowledge of the record type. A value
// without one, or without an "id" property, gives an invalid QVariant.
QVariant idOf(const QVariant &offer) {
    const QMetaObject *meta = offer.metaType().metaObject();
    if (!meta)
        return {};
    const int index = meta->indexOfProperty("id");
    return index < 0 ? QVariant() : meta->property(index).readOnGadget(offer.constData());
}
} // namespace

int OfferListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant OfferListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QVariant &offer = m_offers.at(index.row());
    switch (role) {
    case OfferRole:
        return offer;
    case OfferIdRole:
        return idOf(offer);
    default:
        return {};
    }
}

QHash<int, QByteArray> OfferListModel::roleNames() const {
    return {{OfferRole, QByteArrayLiteral("offer")}, {OfferIdRole, QByteArrayLiteral("offerId")}};
}

QVariant OfferListModel::get(int row) const {
    return row >= 0 && row < count() ? m_offers.at(row) : QVariant();
}

void OfferListModel::setOffers(const QVariantList &offers) {
    if (offers == m_offers)
        return;
    const qsizetype old = m_offers.size();
    // The size test must come first, as std::equal would otherwise read past a shorter list. With
    // 10 rows held and 15 offered, a matching first 10 inserts rows 10 to 14.
    const bool appended = offers.size() > old && std::equal(m_offers.begin(), m_offers.end(), offers.begin());
    if (appended) {
        beginInsertRows({}, int(old), int(offers.size() - 1));
        m_offers = offers;
        endInsertRows();
    } else {
        beginResetModel();
        m_offers = offers;
        endResetModel();
    }
    emit countChanged();
}
