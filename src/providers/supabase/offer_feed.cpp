/*
 * Holds the latest snapshot of a feed for QML.
 */
#include "providers/supabase/offer_feed.h"

OfferFeed::OfferFeed(QObject *parent)
    : QObject(parent)
    , m_offers(new OfferListModel(this)) {}

bool OfferFeed::setCategory(const QString &name) {
    return setCategoryNamed(name);
}

void OfferFeed::publish(View view, const QVariantList &currentOffers) {
    m_view = std::move(view);
    // Flags and rows are both replaced before stateChanged(), so its handlers read them in step.
    m_offers->setOffers(currentOffers);
    emit stateChanged();
}
