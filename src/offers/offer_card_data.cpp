/*
 * Composes the ready-to-show texts of one card from a deposit or credit row, resolving the logo
 * source through the shared OfferLogoCache.
 */
#include "offers/offer_card_data.h"

#include "core/constants.h"
#include "offers/offer_logo_cache.h"
#include "offers/supabase_credit.h"
#include "offers/supabase_deposit.h"

QString depositCardTitle(const QString &offerName) {
    const qsizetype cut = offerName.indexOf(QLatin1String("- "));
    // "Bank A - 12-Month CD" gives "Bank A": the hyphen in "12-Month" has no blank after it.
    return (cut < 0 ? offerName : offerName.left(cut)).trimmed();
}

OfferCardData offerCardData(const SupabaseDeposit &deposit) {
    // The yield is held in percent but formatted from a fraction: 4.3 becomes 0.043, shown as
    // "4.3%".
    return {
        deposit.id,
        depositCardTitle(deposit.offerName),
        deposit.bankName,
        formatPercentageWithDecimal(deposit.offerAPY.value_or(0) / 100),
        OfferLogoCache::instance().sourceFor(OfferLogoCache::Kind::Deposit, deposit.imageExternalUrl),
        deposit.website,
        deposit.offerName,
    };
}

OfferCardData offerCardData(const SupabaseCredit &credit) {
    return {
        credit.id,
        credit.name,
        credit.introBonus,
        formatCurrency(credit.estimatedEarning),
        OfferLogoCache::instance().sourceFor(OfferLogoCache::Kind::Credit, credit.imageExternalUrl),
        credit.link,
        credit.name,
    };
}
