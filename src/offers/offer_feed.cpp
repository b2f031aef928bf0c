/*
 * Owns the four card models and refreshes them together with the feed's flags whenever a concrete
 * feed publishes.
 */
#include "offers/offer_feed.h"

OfferFeed::OfferFeed(QObject *parent)
    : QObject(parent)
    , m_offers(new OfferListModel(this))
    , m_topOffers(new OfferListModel(this, topOfferCount))
    , m_pagedOffers(
          new OfferListModel(this, -1,
                             {[this] { return m_view.current && m_view.hasMore && !m_view.loadingNextPage; },
                              [this] { fetchMoreRows(); }}))
    , m_allOffers(new OfferListModel(this)) {}

OfferFeed::Status OfferFeed::status() const {
    // Error is tested first, so it wins when the loading flag is set too.
    if (m_view.error)
        return Status::Error;
    if (m_view.loading)
        return Status::Loading;
    return m_view.loadingNextPage ? Status::Paginating : Status::Data;
}

bool OfferFeed::setCategory(const QString &name) {
    return setCategoryNamed(name);
}

void OfferFeed::publish(View view, const QList<OfferCardData> &currentOffers,
                        const std::optional<QList<OfferCardData>> &heldOffers) {
    // The flags go first because the paged model's callback reads m_view; stateChanged() comes
    // last because isEmpty() also depends on the new row count.
    m_view = std::move(view);
    m_offers->setRows(currentOffers);
    m_topOffers->setRows(currentOffers);
    m_pagedOffers->setRows(currentOffers);
    if (heldOffers)
        m_allOffers->setRows(*heldOffers);
    emit stateChanged();
}
