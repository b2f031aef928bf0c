#pragma once

#include "offers/offer_feed_state.h"
#include "offers/paginated_async_notifier.h"
#include "offers/supabase_deposit.h"

// State of the deposit feed.
struct DepositState : OfferFeedState<DepositState, SupabaseDepositsCategory, SupabaseDeposit> {
    // Every deposit loaded so far, per category, in the order loaded; a category without an entry
    // has not been loaded.
    OffersMap depositsMap;
    static constexpr auto offersMember = &DepositState::depositsMap;

    // The list of the shown category; empty when the map has none.
    [[nodiscard]] QList<SupabaseDeposit> deposits() const { return offers(); }

    [[nodiscard]] bool operator==(const DepositState &) const = default;
};

struct DepositFeedTraits {
    using State = DepositState;
    static constexpr const char *table = "Deposit";
    // select=*&offerCategory=eq.<category>&targetCustomer=eq.<type>&order=offerAPY.desc.nullslast
    // &offset=<o>&limit=11
    [[nodiscard]] static PostgrestQuery pageQuery(SupabaseDepositsCategory category,
                                                  SupabaseCustomerType customer, int offset);
    // The feed is rebuilt when the customer type or the initial category changes.
    using WatchKey = std::pair<std::optional<SupabaseCustomerType>, SupabaseDepositsCategory>;
    [[nodiscard]] static WatchKey watchKey(const InfoState &info);
    // savings when the profile's account is a savings account, otherwise checking.
    [[nodiscard]] static SupabaseDepositsCategory initialCategory(const InfoState &info);
};

// Deposit offers (`Deposits.feed`), paged per category, for the profile's customer type.
class DepositNotifier final : public PaginatedAsyncNotifier<DepositFeedTraits> {
public:
    using PaginatedAsyncNotifier::PaginatedAsyncNotifier;

    // One page: the deposits of `category` at `offset` (11 rows at most) for the profile's
    // customer type, ordered by offerAPY, highest first, nulls last. `done` runs on this object's
    // thread unless this object is gone.
    void fetchDeposits(SupabaseDepositsCategory category, int offset, RowsCallback done) {
        fetchPage(category, offset, std::move(done));
    }
};
