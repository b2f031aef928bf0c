#pragma once

#include "offers/carousel_selection.h"
#include "offers/offer_categories.h"
#include "offers/offer_feed.h"

#include <QIdentityProxyModel>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The offers an insights strip shows and what happens when it turns. The rows, with their roles,
// are the feed's card list of every offer it holds (OfferFeed::allOffers: category after category
// in the order loaded, an offer listed in several categories once), kept while the feed holds no
// data; a further page or category adds rows at the end, so the strip keeps its place.
//
// On every page change: a turn by the user stops autoplay for good; the selection always follows
// the offer shown (position 0 included); on the last offer the feed loads its next page when it
// has more, otherwise the strip moves on to the category after the current one in the available
// list (nothing after the last one).
class OfferCarousel : public QIdentityProxyModel {
    Q_OBJECT
    QML_ELEMENT
    // The offer feed shown (a DepositNotifier or CreditNotifier).
    Q_PROPERTY(OfferFeed *feed READ feed WRITE setFeed NOTIFY feedChanged REQUIRED)
    // The categories the backend offers for that feed, in order.
    Q_PROPERTY(
        OfferCategories *categories READ categories WRITE setCategories NOTIFY categoriesChanged REQUIRED)
    // The selection the strip writes (and starts from, so a rebuilt page keeps its place).
    Q_PROPERTY(
        SelectedOfferIndex *selection READ selection WRITE setSelection NOTIFY selectionChanged REQUIRED)
    // Shared autoplay switch of the strips.
    Q_PROPERTY(AutoPlayNotifier *autoPlay READ autoPlay WRITE setAutoPlay NOTIFY autoPlayChanged REQUIRED)
    // Number of offers.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Autoplay period in ms (4000).
    Q_PROPERTY(
        int autoPlayInterval READ autoPlayInterval WRITE setAutoPlayInterval NOTIFY autoPlayIntervalChanged)
public:
    // What turned the strip.
    enum class Cause { User, Timer, Program };
    Q_ENUM(Cause)

    explicit OfferCarousel(QObject *parent = nullptr);

    [[nodiscard]] OfferFeed *feed() const { return m_feed; }
    void setFeed(OfferFeed *feed);
    [[nodiscard]] OfferCategories *categories() const { return m_categories; }
    void setCategories(OfferCategories *categories);
    [[nodiscard]] SelectedOfferIndex *selection() const { return m_selection; }
    void setSelection(SelectedOfferIndex *selection);
    [[nodiscard]] AutoPlayNotifier *autoPlay() const { return m_autoPlay; }
    void setAutoPlay(AutoPlayNotifier *autoPlay);
    [[nodiscard]] int count() const { return rowCount(); }
    [[nodiscard]] int autoPlayInterval() const { return m_autoPlayInterval; }
    void setAutoPlayInterval(int interval);

    // The autoplay's next position (the last offer turns back to the first); the page change it
    // causes counts as turned by the timer.
    Q_INVOKABLE int autoPlayTarget(int current);
    // A turn by the keyboard by `step` pages, kept within the offers; counts as the user's.
    Q_INVOKABLE int userStep(int current, int step);
    // The user starts or ends dragging the strip.
    Q_INVOKABLE void setUserMoving(bool moving);
    // The strip shows `position`.
    Q_INVOKABLE void pageShown(int position);
    // The page change rules, for a change to `position` caused by `cause`.
    void pageChanged(int position, Cause cause);

    // Height of a strip `stripWidth` wide in a window `windowWidth` wide: the width-to-height
    // ratio is (windowWidth - 20) / (65 + devicePixelRatio).
    Q_INVOKABLE static qreal stripHeight(qreal stripWidth, qreal windowWidth, qreal devicePixelRatio);
    // The category after `current` in `available` (repeats ignored); nothing when `current` is
    // the last one or not in the list.
    [[nodiscard]] static std::optional<QString> nextCategory(const QStringList &available,
                                                             const QString &current);

signals:
    void feedChanged();
    void categoriesChanged();
    void selectionChanged();
    void autoPlayChanged();
    void countChanged();
    void autoPlayIntervalChanged();
    // The rows were filled afresh: the strip goes back to `position`, the selection kept from
    // before (so a rebuilt page keeps its place), within the offers.
    void restoreRequested(int position);

private:
    // Before rows come afresh (a reset, or a first fill): the selection they go back to.
    void keepSelection();
    // After: asks the strip to go back to it.
    void restoreSelection();
    [[nodiscard]] QStringList availableCategories() const;

    QPointer<OfferFeed> m_feed;
    // Connections to the feed's list.
    QList<QMetaObject::Connection> m_listConnections;
    int m_keptSelection = 0;
    QPointer<OfferCategories> m_categories;
    QPointer<SelectedOfferIndex> m_selection;
    QPointer<AutoPlayNotifier> m_autoPlay;
    int m_autoPlayInterval = 4000;
    int m_timerTarget = -1; // the position the timer turns to
    int m_keyTarget = -1;   // the position a key turns to
    bool m_userMoving = false;
};
