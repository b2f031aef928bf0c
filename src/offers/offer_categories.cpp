/*
 * Stores the published category state and derives the repeat-free list on each read.
 */
#include "offers/offer_categories.h"

QVariantList OfferCategories::distinctCategories() const {
    QVariantList out;
    for (const QVariant &c : m_categories)
        if (!out.contains(c))
            out.append(c);
    return out;
}

void OfferCategories::publish(bool loading, bool error, QVariantList categories) {
    m_loading = loading;
    m_error = error;
    m_categories = std::move(categories);
    // Emitted last, so listeners read three matching fields.
    emit stateChanged();
}
