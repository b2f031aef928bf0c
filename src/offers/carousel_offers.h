#pragma once

#include "core/pagination.h"

#include <QList>
#include <QSet>
#include <QString>

#include <type_traits>
#include <utility>

// The offers an insights carousel shows, and the sequence its selected index counts in: every
// offer of the feed's map, category after category in the map's order, each list in its order,
// with an offer whose id was already taken dropped (its first occurrence stays). A credit card
// listed in several categories therefore shows, and counts, once.
//
// `lists` is a range of (category, list) pairs: the feed's CategoryMap of offers, or the same
// lists as card rows (an OfferCardData carries its offer's id).
template<class Lists> [[nodiscard]] auto distinctOffers(const Lists &lists) {
    using O = typename std::decay_t<decltype(std::declval<const Lists &>().begin()->second)>::value_type;
    QList<O> out;
    QSet<QString> seen;
    for (const auto &[category, offers] : lists) {
        for (const O &offer : offers) {
            if (!seen.contains(offer.id)) {
                seen.insert(offer.id);
                out.append(offer);
            }
        }
    }
    return out;
}
