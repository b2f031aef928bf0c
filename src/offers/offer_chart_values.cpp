/*
 * Turns a feed's offers into chart bars and keeps a series up to date with its feed. The deposit
 * and credit functions pick the list and supply a maker for one bar; the shared template walks the
 * list and asks the maker only for bars the memo cannot supply. OfferChartSeries runs its compute
 * function on each feed change and signals only a different result.
 */
#include "offers/offer_chart_values.h"

#include "core/color.h"
#include "offers/credit_notifier.h"
#include "offers/deposit_notifier.h"
#include "offers/offer_card_data.h"

namespace {
QColor colorOr(const QString &text, QRgb fallback) {
    const Result<HexColor> color = HexColor::fromText(text);
    // fromRgba keeps the fallback's alpha, which the plain QRgb constructor would drop.
    return color.ok() ? color.value().color() : QColor::fromRgba(fallback);
}

template<class Offer> OfferChartValue bar(const Offer &offer, double y, QString tooltip, QRgb fallback) {
    return OfferChartValue{colorOr(offer.imageDarkColor, fallback), colorOr(offer.imageLightColor, fallback),
                           std::move(tooltip), y};
}

// What a bar is made from: the figure, the name and the two colour texts.
bool sameBar(const SupabaseDeposit &a, const SupabaseDeposit &b) {
    // No yield and a yield of 0 differ here, which merely makes an equal bar again.
    return a.offerAPY == b.offerAPY && sameText(a.offerName, b.offerName) &&
           sameText(a.imageDarkColor, b.imageDarkColor) && sameText(a.imageLightColor, b.imageLightColor);
}
bool sameBar(const SupabaseCredit &a, const SupabaseCredit &b) {
    return a.estimatedEarning == b.estimatedEarning && sameText(a.name, b.name) &&
           sameText(a.imageDarkColor, b.imageDarkColor) && sameText(a.imageLightColor, b.imageLightColor);
}

// The bars of `offers`, reusing the memo's bar of an offer found with the same figure, name and
// colours in the same place.
template<class Offer, class Make>
QList<OfferChartValue> series(const QList<Offer> &offers, ChartSeriesMemo<Offer> *memo, Make make) {
    // The memo's own reference keeps this buffer alive and makes writers detach, so an equal
    // address and size mean unchanged rows. The fallback is not compared: use one memo with one
    // fallback.
    if (memo && memo->offers.constData() == offers.constData() && memo->offers.size() == offers.size())
        return memo->values; // the very same list
    QList<OfferChartValue> out;
    out.reserve(offers.size());
    for (qsizetype i = 0; i < offers.size(); ++i) {
        // With 40 rows remembered and 60 given, rows 40 to 59 are made anew; an unchanged row that
        // moved is usually remade too.
        const bool kept = memo && i < memo->offers.size() && sameBar(memo->offers.at(i), offers.at(i));
        out.append(kept ? memo->values.at(i) : make(offers.at(i)));
    }
    if (memo) {
        // Both lists are replaced together, because a bar is looked up by its offer's index.
        memo->offers = offers;
        memo->values = out;
    }
    return out;
}
} // namespace

QList<OfferChartValue> depositChartSeries(const AsyncValue<DepositState> &feed, QRgb fallback,
                                          ChartSeriesMemo<SupabaseDeposit> *memo) {
    if (!feed.valueOrPrevious())
        return {};
    return series(feed.valueOrPrevious()->deposits(), memo, [fallback](const SupabaseDeposit &d) {
        const double y = d.offerAPY.value_or(0.0);
        return bar(d, y, formatPercentageWithDecimal(y / 100) + QStringLiteral(" APY\n") + d.offerName, fallback);
    });
}

QList<OfferChartValue> creditChartSeries(const AsyncValue<CreditState> &feed, QRgb fallback,
                                         ChartSeriesMemo<SupabaseCredit> *memo) {
    // Returning early leaves the memo untouched, so bars can be reused once data is back.
    const CreditState *current = feed.currentValue();
    if (!current)
        return {};
    return series(current->credits(), memo, [fallback](const SupabaseCredit &c) {
        return bar(c, c.estimatedEarning, formatCurrency(c.estimatedEarning) + QStringLiteral(" Rewards\n") + c.name,
                   fallback);
    });
}

QVariantList OfferChartSeries::valuesVariant() const {
    QVariantList out;
    for (const auto &v : m_values)
        out.append(QVariant::fromValue(v));
    return out;
}

void OfferChartSeries::recompute() {
    QList<OfferChartValue> next = m_compute();
    // An equal series emits nothing, sparing QML a rebuilt variant list.
    if (next == m_values)
        return;
    m_values = std::move(next);
    emit valuesChanged();
}
