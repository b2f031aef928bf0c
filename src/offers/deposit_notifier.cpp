/*
 * Builds the page request of the deposit feed and derives its starting category from the profile's
 * bank account type.
 */
#include "offers/deposit_notifier.h"

PostgrestQuery DepositFeedTraits::pageQuery(SupabaseDepositsCategory category, SupabaseCustomerType customer,
                                            int offset) {
    // Ordering equal offerAPY values by id keeps page boundaries stable from one offset to the
    // next.
    return PostgrestQuery::selectAll()
        .eq(QStringLiteral("offerCategory"), enumName(category))
        .eq(QStringLiteral("targetCustomer"), enumName(customer))
        .orderDescNullsLast(QStringLiteral("offerAPY"))
        .thenAscending(QStringLiteral("id"))
        .page(offset, offerPageSize);
}

DepositFeedTraits::WatchKey DepositFeedTraits::watchKey(const InfoState &info) {
    // The key holds the derived category, so a change between two account types that both give
    // checking leaves it equal.
    return {info.accountType, initialCategory(info)};
}

SupabaseDepositsCategory DepositFeedTraits::initialCategory(const InfoState &info) {
    return info.bankAccountType == BankAccountType::savings ? SupabaseDepositsCategory::savings
                                                            : SupabaseDepositsCategory::checking;
}

template class PaginatedAsyncNotifier<DepositFeedTraits>;
