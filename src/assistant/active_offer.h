#pragma once

#include "assistant/conversation_notifier.h"
#include "core/async_value.h"
#include "offers/carousel_offers.h"
#include "offers/offer_json.h"

#include <optional>

#include "offers/credit_notifier.h"
#include "offers/deposit_notifier.h"
#include "profile/account_enums.h"

#include <functional>

// The offer at `index` of the carousel's sequence of the feed's data (kept data too, also while
// a further page loads); nothing without data or when `index` lies outside the sequence.
template<class State>
[[nodiscard]] std::optional<typename State::Offer> selectedOffer(const AsyncValue<State> &feed, int index) {
    if (!feed.hasValue() || index < 0)
        return std::nullopt;
    const auto offers = distinctOffers(feed.valueOrPrevious()->offersMap());
    if (index >= offers.size())
        return std::nullopt;
    return offers.at(index);
}

// An offer's JSON form in plain map notation: "{key: value, key: value}" in field order, texts
// without quotes or escaping, null as "null", reals with their fractional digits ("100.0"),
// lists as "[a, b]", reward rates in their record text form. Not JSON.
[[nodiscard]] QString offerTextForm(const OfferJson &json);

// Where the offer shown by the insights carousel is read from. Each is read only when needed, so
// asking about a deposit never creates the credit feed (and the other way round).
struct ActiveOfferSources {
    std::function<std::optional<BankAccounts>()> bankAccounts;
    std::function<AsyncValue<DepositState>()> deposits;
    std::function<int()> selectedDepositIndex;
    std::function<AsyncValue<CreditState>()> credits;
    std::function<int()> selectedCreditIndex;
};

// The offer the insights carousel shows, read once: the deposit feed and its selected index for
// an asset profile, otherwise the credit feed and its selected index. Its text form has
// `imageExternalUrl` blanked (the logo's text is no news to the assistant); the logo goes apart.
[[nodiscard]] std::optional<OfferForAssistant> activeOfferForAssistant(const ActiveOfferSources &sources);
