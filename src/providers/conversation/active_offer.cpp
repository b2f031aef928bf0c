/*
 * Picks the offer on show in the carousel and writes it as text for the assistant. The profile's
 * balance-sheet side decides between the deposit and credit holders, selectedOffer takes the entry
 * at the carousel's index, and offerTextForm joins its JSON members in order.
 */
#include "providers/conversation/active_offer.h"

#include "app/app_container.h"
#include "providers/carousel/carousel_selection.h"
#include "providers/info_notifier.h"
#include "providers/supabase/credit_notifier.h"
#include "providers/supabase/deposit_notifier.h"

namespace {
// A member's value as the records' text form writes it; null as "null".
QString valueText(const OfferJsonValue &value) {
    return std::visit(
        [](const auto &v) -> QString {
            // The branch is chosen at compile time, so recordValueText is not instantiated for
            // nullptr_t.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::nullptr_t>)
                return QStringLiteral("null");
            else
                return recordValueText(v);
        },
        value);
}

template<class Offer> OfferForAssistant forAssistant(const Offer &offer) {
    return OfferForAssistant{offer.id, offerTextForm(offer.toJson())};
}
} // namespace

// A member a holding the text x and a null member b give "{a: x, b: null}"; no members give "{}".
QString offerTextForm(const OfferJson &json) {
    QStringList members;
    for (const OfferJsonMember &member : json)
        members.append(member.key + QStringLiteral(": ") + valueText(member.value));
    return u'{' + members.join(QStringLiteral(", ")) + u'}';
}

std::optional<OfferForAssistant> activeOfferForAssistant(AppContainer &container) {
    // An absent bankAccounts does not equal asset, so such a profile gets the credit offer.
    if (container.infoProvider()->state().bankAccounts == BankAccounts::asset) {
        const auto offer = selectedOffer(container.depositProvider()->state(),
                                         container.selectedDepositOfferIndex()->value());
        return offer ? std::optional(forAssistant(*offer)) : std::nullopt;
    }
    const auto offer =
        selectedOffer(container.creditProvider()->state(), container.selectedCreditsOfferIndex()->value());
    return offer ? std::optional(forAssistant(*offer)) : std::nullopt;
}
