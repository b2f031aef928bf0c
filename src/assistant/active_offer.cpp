/*
 * Turns the offer on show into what the assistant receives: an identifier, a plain text form and a
 * separate logo reference. The profile's account kind decides which feed is read, and both kinds
 * of offer then pass through the same template.
 */
#include "assistant/active_offer.h"

namespace {
// A member's value as the records' text form writes it; null as "null".
QString valueText(const OfferJsonValue &value) {
    return std::visit(
        [](const auto &v) -> QString {
            // Decided at compile time, so recordValueText() needs no overload for null.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::nullptr_t>)
                return QStringLiteral("null");
            else
                return recordValueText(v);
        },
        value);
}

template<class Offer> OfferForAssistant forAssistant(const Offer &offer, bool credit) {
    // Only the copy loses its logo text; the reference below is still built from the original
    // offer.
    const Offer told = offer.copyWith([](auto &o) { o.imageExternalUrl.clear(); });
    return OfferForAssistant{offer.id, offerTextForm(told.toJson()),
                             ConversationListModel::offerLogoReference(credit, offer.imageExternalUrl)};
}
} // namespace

// Members id = 3 and name = Gold give "{id: 3, name: Gold}"; no members give "{}".
QString offerTextForm(const OfferJson &json) {
    QStringList members;
    for (const OfferJsonMember &member : json)
        members.append(member.key + QStringLiteral(": ") + valueText(member.value));
    return u'{' + members.join(QStringLiteral(", ")) + u'}';
}

std::optional<OfferForAssistant> activeOfferForAssistant(const ActiveOfferSources &sources) {
    // An absent account kind does not equal asset, so it takes the credit branch.
    if (sources.bankAccounts() == BankAccounts::asset) {
        const auto offer = selectedOffer(sources.deposits(), sources.selectedDepositIndex());
        return offer ? std::optional(forAssistant(*offer, false)) : std::nullopt;
    }
    const auto offer = selectedOffer(sources.credits(), sources.selectedCreditIndex());
    return offer ? std::optional(forAssistant(*offer, true)) : std::nullopt;
}
