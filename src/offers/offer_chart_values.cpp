#include "offers/offer_chart_values.h"

#include "core/color.h"
#include "offers/credit_notifier.h"
#include "offers/deposit_notifier.h"

namespace {
QColor colorOr(const QString &text, QRgb fallback) {
    const Result<HexColor> color = HexColor::fromText(text);
    return color.ok() ? color.value().color() : QColor::fromRgba(fallback);
}

template<class Offer> OfferChartValue bar(const Offer &offer, double y, QString tooltip, QRgb fallback) {
    return OfferChartValue{colorOr(offer.imageDarkColor, fallback), colorOr(offer.imageLightColor, fallback),
                           std::move(tooltip), y};
}
} // namespace

QList<OfferChartValue> depositChartSeries(const AsyncValue<DepositState> &feed, QRgb fallback) {
    QList<OfferChartValue> out;
    if (!feed.valueOrPrevious())
        return out;
    for (const SupabaseDeposit &d : feed.valueOrPrevious()->deposits()) {
        const double y = d.offerAPY.value_or(0.0);
        out.append(bar(d, y, formatPercentageWithDecimal(y / 100) + QStringLiteral(" APY\n") + d.offerName,
                       fallback));
    }
    return out;
}

QList<OfferChartValue> creditChartSeries(const AsyncValue<CreditState> &feed, QRgb fallback) {
    QList<OfferChartValue> out;
    const CreditState *current = feed.currentValue();
    if (!current)
        return out;
    for (const SupabaseCredit &c : current->credits()) {
        out.append(bar(c, c.estimatedEarning,
                       formatCurrency(c.estimatedEarning) + QStringLiteral(" Rewards\n") + c.name, fallback));
    }
    return out;
}

QVariantList OfferChartSeries::valuesVariant() const {
    QVariantList out;
    for (const auto &v : m_values)
        out.append(QVariant::fromValue(v));
    return out;
}

void OfferChartSeries::recompute() {
    QList<OfferChartValue> next = m_compute();
    if (next == m_values)
        return;
    m_values = std::move(next);
    emit valuesChanged();
}
