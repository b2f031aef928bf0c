#pragma once

#include "core/async_value.h"
#include "core/constants.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

struct DepositState;
struct CreditState;

// One bar of an offer chart. Immutable value; a QML value type.
struct OfferChartValue {
    Q_GADGET
    QML_VALUE_TYPE(offerChartValue)
    // Bar colour in the light theme.
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    // Bar colour in the dark theme.
    Q_PROPERTY(QColor lightColor MEMBER lightColor CONSTANT)
    // Text shown when the bar is touched: the figure, then a line break and the offer's name.
    Q_PROPERTY(QString tooltip MEMBER tooltip CONSTANT)
    // The bar's value.
    Q_PROPERTY(double y MEMBER y CONSTANT)
public:
    QColor color;
    QColor lightColor;
    QString tooltip;
    double y = 0;

    [[nodiscard]] bool operator==(const OfferChartValue &) const = default;
};

// The bars made last time and the offers they were made from. An offer that comes again in the
// same place keeps its bar, so a page appended to a long list makes only its own bars.
template<class Offer> struct ChartSeriesMemo {
    QList<Offer> offers;
    QList<OfferChartValue> values;
};
struct SupabaseDeposit;
struct SupabaseCredit;

// The deposit series: one bar per deposit of the shown category in the feed's data (kept data
// included), y = offerAPY or 0, tooltip "4.5% APY\n<offerName>", color from imageDarkColor,
// lightColor from imageLightColor. A colour text that is not a hexadecimal colour gives
// `fallback` for that colour.
[[nodiscard]] QList<OfferChartValue> depositChartSeries(const AsyncValue<DepositState> &feed,
                                                        QRgb fallback = offerChartFallbackColor,
                                                        ChartSeriesMemo<SupabaseDeposit> *memo = nullptr);
// The credit series: from the current data only (empty while loading or failed), y =
// estimatedEarning, tooltip "$350 Rewards\n<name>", colours as for deposits.
[[nodiscard]] QList<OfferChartValue> creditChartSeries(const AsyncValue<CreditState> &feed,
                                                       QRgb fallback = offerChartFallbackColor,
                                                       ChartSeriesMemo<SupabaseCredit> *memo = nullptr);

// A chart series that follows a feed (`Deposits.series`, `Credits.series`): it is
// recomputed on every new value of the feed and published when it changed.
class OfferChartSeries : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application container")
    // The bars (offerChartValue values), in the order of the feed's list.
    Q_PROPERTY(QVariantList values READ valuesVariant NOTIFY valuesChanged)
    // Number of bars.
    Q_PROPERTY(int count READ count NOTIFY valuesChanged)
public:
    using Compute = std::function<QList<OfferChartValue>()>;
    // Computes the series now and again on every `feedChanged` signal of `feed`.
    template<class Feed, class Signal>
    OfferChartSeries(Feed *feed, Signal feedChanged, Compute compute, QObject *parent = nullptr)
        : QObject(parent)
        , m_compute(std::move(compute)) {
        connect(feed, feedChanged, this, &OfferChartSeries::recompute);
        m_values = m_compute();
    }

    [[nodiscard]] const QList<OfferChartValue> &values() const { return m_values; }
    [[nodiscard]] QVariantList valuesVariant() const;
    [[nodiscard]] int count() const { return int(m_values.size()); }

signals:
    void valuesChanged();

private:
    void recompute();

    Compute m_compute;
    QList<OfferChartValue> m_values;
};
