/*
 * Decodes, encodes, prints and hashes one name and value pair, the element type of an offer's
 * rewardsRate list; the value stays text such as "3x" and is not parsed as a number.
 */
#include "offers/supabase_credit_reward_rate.h"

#include "offers/offer_json.h"

#include <QHashFunctions>

Result<SupabaseCreditRewardRate> SupabaseCreditRewardRate::fromJson(const QJsonObject &json) {
    OfferRowReader r(json, "SupabaseCreditRewardRate");
    SupabaseCreditRewardRate rate;
    rate.name = r.text("name");
    rate.value = r.text("value");
    // One check covers both reads, so a half-filled rate is not returned.
    if (r.failed())
        return r.failure();
    return rate;
}

QJsonObject SupabaseCreditRewardRate::toJson() const {
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}};
}

QString SupabaseCreditRewardRate::toString() const {
    return QStringLiteral("SupabaseCreditRewardRate(name: ") + name + QStringLiteral(", value: ") + value +
           u')';
}

size_t qHash(const SupabaseCreditRewardRate &rate, size_t seed) {
    return qHashMulti(seed, rate.name, rate.value);
}
