#pragma once

#include "core/pagination.h"

#include <QList>
#include <QSet>
#include <QString>

// The offers an insights carousel shows, and the sequence its selected index counts in: every
// offer of the feed's map, category after category in the map's order, each list in its order,
// with an offer whose id was already taken dropped (its first occurrence stays). A credit card
// listed in several categories therefore shows, and counts, once.
template<class C, class O> [[nodiscard]] QList<O> distinctOffers(const CategoryMap<C, QList<O>> &offersMap) {
    QList<O> out;
    QSet<QString> seen;
    for (const auto &[category, offers] : offersMap) {
        for (const O &offer : offers) {
            if (!seen.contains(offer.id)) {
                seen.insert(offer.id);
                out.append(offer);
            }
        }
    }
    return out;
}
