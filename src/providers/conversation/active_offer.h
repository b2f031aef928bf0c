#pragma once

#include "models/offer_json.h"
#include "providers/carousel/carousel_offers.h"
#include "providers/conversation/conversation_notifier.h"
#include "utils/async_value.h"

#include <optional>

class AppContainer;

// The offer at `index` of the carousel's sequence of the feed's data (kept data too, also while
// a further page loads), with `imageExternalUrl` blanked; nothing without data or when `index`
// lies outside the sequence.
template<class State>
[[nodiscard]] std::optional<typename State::Offer> selectedOffer(const AsyncValue<State> &feed, int index) {
    if (!feed.hasValue() || index < 0)
        return std::nullopt;
    const auto offers = distinctOffers(feed.valueOrPrevious()->offersMap());
    if (index >= offers.size())
        return std::nullopt;
    return offers.at(index).copyWith([](auto &offer) { offer.imageExternalUrl.clear(); });
}

// An offer's JSON form in plain map notation: "{key: value, key: value}" in field order, texts
// without quotes or escaping, null as "null", reals with their fractional digits ("100.0"),
// lists as "[a, b]", reward rates in their record text form. Not JSON.
[[nodiscard]] QString offerTextForm(const OfferJson &json);

// The offer the insights carousel shows, read once from the container's holders: the deposit
// feed and selectedDepositOfferIndex for an asset profile, otherwise the credit feed and
// selectedCreditsOfferIndex.
[[nodiscard]] std::optional<OfferForAssistant> activeOfferForAssistant(AppContainer &container);
