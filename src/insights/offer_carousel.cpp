/*
 * Passes a feed's offer list through unchanged and turns page changes into selection, autoplay and
 * loading. autoPlayTarget() and userStep() note the position they ask for; pageShown() compares it
 * with the position reached to tell the cause, and pageChanged() applies the rules. When rows come
 * afresh, keepSelection() has to run before them and restoreSelection() after.
 */
#include "insights/offer_carousel.h"

#include "offers/carousel_selection.h"
#include "offers/offer_categories.h"

OfferCarousel::OfferCarousel(QObject *parent)
    : QIdentityProxyModel(parent) {
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &OfferCarousel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &OfferCarousel::countChanged);
}

void OfferCarousel::setFeed(OfferFeed *feed) {
    if (m_feed == feed)
        return;
    // Cut one by one through their handles: disconnecting everything between the list and this
    // object would also cut the proxy's own connections.
    for (const QMetaObject::Connection &connection : std::as_const(m_listConnections))
        disconnect(connection);
    m_listConnections.clear();
    m_feed = feed;
    OfferListModel *list = m_feed ? m_feed->allOffers() : nullptr;
    // Read before the rows are swapped, since a page change reported during the swap would
    // overwrite the selection.
    keepSelection();
    setSourceModel(list);
    if (list) {
        // Connected after the proxy's own connections, so the strip has taken in the new rows
        // before it is asked to go back to its place. Rows that only grow keep the place.
        m_listConnections = {
            connect(list, &QAbstractItemModel::modelAboutToBeReset, this, &OfferCarousel::keepSelection),
            connect(list, &QAbstractItemModel::modelReset, this, &OfferCarousel::restoreSelection),
            connect(list, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex &, int first) {
                        // A first fill starts at row 0; rows added further down leave the existing
                        // positions alone.
                        if (first == 0)
                            keepSelection();
                    }),
            connect(list, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex &, int first) {
                        if (first == 0)
                            restoreSelection();
                    }),
        };
    }
    restoreSelection();
    emit feedChanged();
}

void OfferCarousel::keepSelection() {
    m_keptSelection = m_selection ? m_selection->value() : 0;
}

void OfferCarousel::restoreSelection() {
    // An empty strip has no place to go back to, and clamp needs an upper bound of at least 0. A
    // kept position 7 with 5 offers left becomes 4.
    if (count() > 0)
        emit restoreRequested(std::clamp(m_keptSelection, 0, count() - 1));
}

void OfferCarousel::setCategories(OfferCategories *categories) {
    if (m_categories == categories)
        return;
    m_categories = categories;
    emit categoriesChanged();
}

void OfferCarousel::setSelection(SelectedOfferIndex *selection) {
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void OfferCarousel::setAutoPlay(AutoPlayNotifier *autoPlay) {
    if (m_autoPlay == autoPlay)
        return;
    m_autoPlay = autoPlay;
    emit autoPlayChanged();
}

void OfferCarousel::setAutoPlayInterval(int interval) {
    if (m_autoPlayInterval == interval)
        return;
    m_autoPlayInterval = interval;
    emit autoPlayIntervalChanged();
}

int OfferCarousel::autoPlayTarget(int current) {
    // With 5 offers, position 4 gives 5 % 5 = 0; the check avoids a remainder by zero.
    m_timerTarget = count() > 0 ? (current + 1) % count() : 0;
    return m_timerTarget;
}

int OfferCarousel::userStep(int current, int step) {
    m_keyTarget = count() > 0 ? std::clamp(current + step, 0, count() - 1) : 0;
    // At an end the target equals the current position, so no page change follows that could stop
    // autoplay.
    if (m_keyTarget == current && m_autoPlay)
        m_autoPlay->stop(); // a key press at either end is still a turn by the user
    return m_keyTarget;
}

void OfferCarousel::setUserMoving(bool moving) {
    m_userMoving = moving;
}

void OfferCarousel::pageShown(int position) {
    Cause cause = Cause::Program;
    // The user wins over the timer: a page reached while dragging counts as the user's even if it
    // is also the timer's target.
    if (m_userMoving || position == m_keyTarget)
        cause = Cause::User;
    else if (position == m_timerTarget)
        cause = Cause::Timer;
    // Each target serves for one page change; left in place, it would give a later change to the
    // same position the wrong cause.
    m_keyTarget = -1;
    m_timerTarget = -1;
    pageChanged(position, cause);
}

void OfferCarousel::pageChanged(int position, Cause cause) {
    if (cause == Cause::User && m_autoPlay)
        m_autoPlay->stop();
    // Written before the feed is asked for anything, so that keepSelection() finds the new
    // position if rows then come afresh.
    if (m_selection)
        m_selection->setValue(position);
    if (!m_feed || position + 1 != count())
        return;
    // While pages remain, the category stays, even if the next page is still loading and nothing
    // is fetched now.
    if (m_feed->hasMore()) {
        if (!m_feed->isLoadingNextPage())
            m_feed->fetchMore();
        return;
    }
    if (const auto next = nextCategory(availableCategories(), m_feed->category()))
        m_feed->setCategory(*next);
}

QStringList OfferCarousel::availableCategories() const {
    QStringList names;
    if (!m_categories)
        return names;
    for (const QVariant &category : m_categories->categories())
        names.append(category.value<OfferCategoryInfo>().name);
    return names;
}

qreal OfferCarousel::stripHeight(qreal stripWidth, qreal windowWidth, qreal devicePixelRatio) {
    // In a window 1340 wide at pixel ratio 1 the ratio is 1320 / 66 = 20, so a strip 1000 wide is
    // 50 high. Windows of width 20 or less give 0 instead of a division by zero or a negative
    // height.
    const qreal ratio = (windowWidth - 20) / (65 + devicePixelRatio);
    return ratio > 0 ? stripWidth / ratio : 0;
}

std::optional<QString> OfferCarousel::nextCategory(const QStringList &available, const QString &current) {
    const qsizetype at = available.indexOf(current);
    if (at < 0)
        return std::nullopt;
    // Skips repeats of the current name: in A, A, B the category after A is B.
    for (qsizetype i = at + 1; i < available.size(); ++i) {
        if (available.at(i) != current)
            return available.at(i);
    }
    return std::nullopt;
}
