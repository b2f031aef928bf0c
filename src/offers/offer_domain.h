#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AutoPlayNotifier;
class OfferCategories;
class OfferChartSeries;
class OfferFeed;
class QJSEngine;
class QQmlEngine;
class SelectedOfferIndex;

Q_MOC_INCLUDE("offers/carousel_selection.h")
Q_MOC_INCLUDE("offers/offer_categories.h")
Q_MOC_INCLUDE("offers/offer_chart_values.h")
Q_MOC_INCLUDE("offers/offer_feed.h")

// One kind of offer as QML sees it: its feed, its categories, the chart series of its feed, the
// insights carousel's position in it and the autoplay switch all carousels share. Each part is
// fetched from its getter on every read, so whoever builds the domain decides when a part is made
// (the container: on first use) and a part nobody reads is never made.
class OfferDomain : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // Offers, paged per category.
    Q_PROPERTY(OfferFeed *feed READ feed CONSTANT)
    // Categories the backend offers.
    Q_PROPERTY(OfferCategories *categories READ categories CONSTANT)
    // Chart bars of the feed's shown category.
    Q_PROPERTY(OfferChartSeries *series READ series CONSTANT)
    // Position of the offer the insights carousel shows.
    Q_PROPERTY(SelectedOfferIndex *selection READ selection CONSTANT)
    // Whether the carousels still turn by themselves (the same switch in every domain).
    Q_PROPERTY(AutoPlayNotifier *autoPlay READ autoPlay CONSTANT)
public:
    struct Parts {
        std::function<OfferFeed *()> feed;
        std::function<OfferCategories *()> categories;
        std::function<OfferChartSeries *()> series;
        std::function<SelectedOfferIndex *()> selection;
        std::function<AutoPlayNotifier *()> autoPlay;
    };

    explicit OfferDomain(Parts parts, QObject *parent = nullptr);

    [[nodiscard]] OfferFeed *feed() const { return m_parts.feed(); }
    [[nodiscard]] OfferCategories *categories() const { return m_parts.categories(); }
    [[nodiscard]] OfferChartSeries *series() const { return m_parts.series(); }
    [[nodiscard]] SelectedOfferIndex *selection() const { return m_parts.selection(); }
    [[nodiscard]] AutoPlayNotifier *autoPlay() const { return m_parts.autoPlay(); }

private:
    Parts m_parts;
};

// Deposit offers (QML singleton `Deposits`).
class DepositDomain : public OfferDomain {
    Q_OBJECT
    QML_NAMED_ELEMENT(Deposits)
    QML_SINGLETON
public:
    using OfferDomain::OfferDomain;
    // The domain of the current run (see SingletonSource).
    static DepositDomain *create(QQmlEngine *, QJSEngine *);
};

// Credit-card offers (QML singleton `Credits`).
class CreditDomain : public OfferDomain {
    Q_OBJECT
    QML_NAMED_ELEMENT(Credits)
    QML_SINGLETON
public:
    using OfferDomain::OfferDomain;
    // The domain of the current run (see SingletonSource).
    static CreditDomain *create(QQmlEngine *, QJSEngine *);
};
