#pragma once

#include "core/pagination.h"

#include <QList>

#include <optional>

// The shared shape of DepositState and CreditState (Derived names its map member through
// `static constexpr auto offersMember`). Immutable value: every change is a copy.
// Invariants: `offset`/`hasMore` describe the shown `category`; `pages` holds the paging of
// every category whose first page arrived, so switching back to a category resumes its own
// paging; the offers map keeps categories in the order they were first loaded.
template<class Derived, class C, class O> struct OfferFeedState : PaginatedState {
    using Category = C;
    using Offer = O;
    using OffersMap = CategoryMap<C, QList<O>>;
    using PagesMap = CategoryMap<C, PaginatedState>;

    // The category shown.
    C category{};
    // Paging of each loaded category.
    PagesMap pages;

    // Every row loaded so far, per category.
    [[nodiscard]] const OffersMap &offersMap() const { return self().*Derived::offersMember; }
    // The list of the shown category; empty when it has none.
    [[nodiscard]] QList<O> offers() const { return offersMap().value(category); }

    // A copy in which each argument given replaces its field.
    [[nodiscard]] Derived copyWith(std::optional<C> newCategory = std::nullopt,
                                   std::optional<OffersMap> newOffersMap = std::nullopt,
                                   std::optional<bool> newHasMore = std::nullopt,
                                   std::optional<int> newOffset = std::nullopt) const {
        Derived copy = self();
        if (newCategory)
            copy.category = *newCategory;
        if (newOffersMap)
            copy.*Derived::offersMember = std::move(*newOffersMap);
        if (newHasMore)
            copy.hasMore = *newHasMore;
        if (newOffset)
            copy.offset = *newOffset;
        return copy;
    }

    // A copy showing `shown`, with the paging that category had (offset 0 and no more rows when
    // it has not been loaded).
    [[nodiscard]] Derived showing(C shown) const {
        const PaginatedState paging = pages.value(shown);
        return copyWith(shown, std::nullopt, paging.hasMore, paging.offset);
    }

    // A copy in which `page` of `loaded` is recorded: its rows replace (`append` false) or extend
    // the category's list, and its paging is kept; offset/hasMore follow when it is shown.
    [[nodiscard]] Derived withPage(C loaded, const QList<O> &rows, PaginatedState paging, bool append) const {
        Derived copy = self();
        copy.*Derived::offersMember =
            offersMap().inserted(loaded, append ? offersMap().value(loaded) + rows : rows);
        copy.pages = pages.inserted(loaded, paging);
        if (loaded == category) {
            copy.offset = paging.offset;
            copy.hasMore = paging.hasMore;
        }
        return copy;
    }

    [[nodiscard]] bool operator==(const OfferFeedState &) const = default;

private:
    [[nodiscard]] const Derived &self() const { return static_cast<const Derived &>(*this); }
};
