#pragma once

#include "offers/offer_feed_state.h"
#include "offers/paginated_async_notifier.h"
#include "offers/supabase_credit.h"

// State of the credit-card feed.
struct CreditState : OfferFeedState<CreditState, SupabaseCreditCategory, SupabaseCredit> {
    // Every card loaded so far, per category, in the order loaded; a category without an entry
    // has not been loaded. A card in several categories appears in each list it was loaded for.
    OffersMap creditsMap;
    static constexpr auto offersMember = &CreditState::creditsMap;

    // The list of the shown category; empty when the map has none.
    [[nodiscard]] QList<SupabaseCredit> credits() const { return offers(); }

    [[nodiscard]] bool operator==(const CreditState &) const = default;
};

struct CreditFeedTraits {
    using State = CreditState;
    static constexpr const char *table = "Credit";
    // select=*&targetCustomer=eq.<type>&categories=cs.{<category>}
    // &order=estimatedEarning.desc.nullslast&offset=<o>&limit=11
    [[nodiscard]] static PostgrestQuery pageQuery(SupabaseCreditCategory category,
                                                  SupabaseCustomerType customer, int offset);
    // The feed is rebuilt when the customer type changes.
    using WatchKey = std::optional<SupabaseCustomerType>;
    [[nodiscard]] static WatchKey watchKey(const InfoState &info) { return info.accountType; }
    // Always best.
    [[nodiscard]] static SupabaseCreditCategory initialCategory(const InfoState &) {
        return SupabaseCreditCategory::best;
    }
};

// Credit-card offers (`Credits.feed`), paged per category, for the profile's customer
// type.
class CreditNotifier final : public PaginatedAsyncNotifier<CreditFeedTraits> {
public:
    using PaginatedAsyncNotifier::PaginatedAsyncNotifier;

    // One page: the cards of `category` at `offset` (11 rows at most) for the profile's customer
    // type, ordered by estimatedEarning, highest first, nulls last. `done` runs unless this
    // object is gone.
    void fetch(SupabaseCreditCategory category, int offset, RowsCallback done) {
        fetchPage(category, offset, std::move(done));
    }
};
