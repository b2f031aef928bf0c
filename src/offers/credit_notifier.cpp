/*
 * Builds the page request of the credit feed and instantiates the shared paging notifier for it.
 */
#include "offers/credit_notifier.h"

PostgrestQuery CreditFeedTraits::pageQuery(SupabaseCreditCategory category, SupabaseCustomerType customer,
                                           int offset) {
    // The id orders cards with equal earnings; without it, offset paging could repeat or skip
    // some.
    return PostgrestQuery::selectAll()
        .eq(QStringLiteral("targetCustomer"), enumName(customer))
        .contains(QStringLiteral("categories"), {enumName(category)})
        .orderDescNullsLast(QStringLiteral("estimatedEarning"))
        .thenAscending(QStringLiteral("id"))
        .page(offset, offerPageSize);
}

template class PaginatedAsyncNotifier<CreditFeedTraits>;
