/*
 * Converts a credit-card offer from a backend JSON row into a value, and from that value into
 * output JSON, readable text and a hash. Decoding runs through one OfferRowReader that remembers
 * whether a read failed, so the outcome is checked once, after the last field. The other three
 * conversions only read the finished value. Each of the four functions lists the fields by hand: a
 * new field has to be added to fromJson, toJson, toString and qHash separately, while the
 * defaulted operator== and copyWith pick it up by themselves.
 */
#include "offers/supabase_credit.h"

#include <QHashFunctions>

namespace {
// Gives the categories as their enum names, in list order, for toJson. An empty list stays an
// empty list, so a row without categories is written back with an empty list and not with null.
QStringList namesOf(const QList<SupabaseCreditCategory> &categories) {
    QStringList names;
    for (const auto c : categories)
        names.append(enumName(c));
    return names;
}
} // namespace

// The reads run on after a field has failed. What they put into c by then does not matter, because
// c is returned only when the reader reports no failure.
Result<SupabaseCredit> SupabaseCredit::fromJson(const QJsonObject &json) {
    OfferRowReader r(json, "SupabaseCredit");
    SupabaseCredit c;
    c.id = r.text("id");
    c.createdAt = r.dateTime("createdAt");
    c.name = r.text("name");
    c.annualFee = r.nullableTextList("annualFee");
    // The one list read without a nullable wrapper: absent and empty look the same afterwards,
    // unlike annualFee or features, where absence is kept as std::nullopt.
    c.categories = r.enumListOrEmpty<SupabaseCreditCategory>("categories");
    c.features = r.nullableTextList("features");
    c.highlights = r.nullableTextList("highlights");
    c.imageExternalUrl = r.text("imageExternalUrl");
    c.introBalanceTransferAPR = r.text("introBalanceTransferAPR");
    c.introPurchase = r.text("introPurchase");
    c.label = r.nullableTextList("label");
    c.rewardsRate = r.rewardRates("rewardsRate");
    c.score = r.nullableText("score");
    c.scoreDescription = r.nullableText("scoreDescription");
    c.views = r.nullableTextList("views");
    c.isBusiness = r.boolean("isBusiness");
    c.link = r.text("link");
    c.introBonus = r.text("introBonus");
    c.introBonusUnit = r.text("introBonusUnit");
    c.topReward = r.text("topReward");
    c.topRewardUnit = r.text("topRewardUnit");
    c.regularAprFrom = r.real("regularAprFrom");
    c.regularAprTo = r.real("regularAprTo");
    c.estimatedEarning = r.real("estimatedEarning");
    c.targetCustomer = r.enumValue<SupabaseCustomerType>("targetCustomer");
    c.imageLightColor = r.text("imageLightColor");
    c.imageDarkColor = r.text("imageDarkColor");
    // Has to stay below the last read. A field read after this check could fail and still be
    // returned with whatever value the reader handed back.
    if (r.failed())
        return r.failure();
    return c;
}

// Uses the same key texts as fromJson, so renaming a key means changing both. Optional fields go
// through nullableJson, which keeps their key in the output when they hold nothing.
OfferJson SupabaseCredit::toJson() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("createdAt"), createdAt.toIsoString()},
        {QStringLiteral("name"), name},
        {QStringLiteral("annualFee"), nullableJson(annualFee)},
        {QStringLiteral("categories"), namesOf(categories)},
        {QStringLiteral("features"), nullableJson(features)},
        {QStringLiteral("highlights"), nullableJson(highlights)},
        {QStringLiteral("imageExternalUrl"), imageExternalUrl},
        {QStringLiteral("introBalanceTransferAPR"), introBalanceTransferAPR},
        {QStringLiteral("introPurchase"), introPurchase},
        {QStringLiteral("label"), nullableJson(label)},
        {QStringLiteral("rewardsRate"), rewardsRate},
        {QStringLiteral("score"), nullableJson(score)},
        {QStringLiteral("scoreDescription"), nullableJson(scoreDescription)},
        {QStringLiteral("views"), nullableJson(views)},
        {QStringLiteral("isBusiness"), isBusiness},
        {QStringLiteral("link"), link},
        {QStringLiteral("introBonus"), introBonus},
        {QStringLiteral("introBonusUnit"), introBonusUnit},
        {QStringLiteral("topReward"), topReward},
        {QStringLiteral("topRewardUnit"), topRewardUnit},
        {QStringLiteral("regularAprFrom"), regularAprFrom},
        {QStringLiteral("regularAprTo"), regularAprTo},
        {QStringLiteral("estimatedEarning"), estimatedEarning},
        {QStringLiteral("targetCustomer"), enumName(targetCustomer)},
        {QStringLiteral("imageLightColor"), imageLightColor},
        {QStringLiteral("imageDarkColor"), imageDarkColor},
    };
}

// Hands over the fields in their own types and leaves the formatting to RecordTextBuilder. The
// call order is the order in the text, and the closing text() yields the string.
QString SupabaseCredit::toString() const {
    return RecordTextBuilder("SupabaseCredit")
        .field("id", id)
        .field("createdAt", createdAt)
        .field("name", name)
        .field("annualFee", annualFee)
        .field("categories", categories)
        .field("features", features)
        .field("highlights", highlights)
        .field("imageExternalUrl", imageExternalUrl)
        .field("introBalanceTransferAPR", introBalanceTransferAPR)
        .field("introPurchase", introPurchase)
        .field("label", label)
        .field("rewardsRate", rewardsRate)
        .field("score", score)
        .field("scoreDescription", scoreDescription)
        .field("views", views)
        .field("isBusiness", isBusiness)
        .field("link", link)
        .field("introBonus", introBonus)
        .field("introBonusUnit", introBonusUnit)
        .field("topReward", topReward)
        .field("topRewardUnit", topRewardUnit)
        .field("regularAprFrom", regularAprFrom)
        .field("regularAprTo", regularAprTo)
        .field("estimatedEarning", estimatedEarning)
        .field("targetCustomer", targetCustomer)
        .field("imageLightColor", imageLightColor)
        .field("imageDarkColor", imageDarkColor)
        .text();
}

// Must agree with operator==: equal offers need equal hashes, so only compared fields may enter
// here. The seed is threaded through the steps, each taking the result of the one before, so
// dropping an assignment would lose what was mixed in so far.
size_t qHash(const SupabaseCredit &c, size_t seed) {
    seed = qHashMulti(seed, c.id, c.createdAt, c.name, c.imageExternalUrl, c.introBalanceTransferAPR,
                      c.introPurchase, c.isBusiness, c.link, c.introBonus, c.introBonusUnit, c.topReward,
                      c.topRewardUnit, c.regularAprFrom, c.regularAprTo, c.estimatedEarning,
                      qHashEnum(c.targetCustomer), c.imageLightColor, c.imageDarkColor);
    seed = qHashEnumList(c.categories, seed);
    // Depends on the order of the rates, as operator== does: the same rates in another order are
    // another offer. The elements are hashed by the qHash of SupabaseCreditRewardRate.
    seed = qHashRange(c.rewardsRate.begin(), c.rewardsRate.end(), seed);
    // Loops over pointers so that the lists are not copied. The five fields share the type
    // std::optional<QStringList>, which the braced list needs; score and scoreDescription hold a
    // QString and are therefore hashed on their own below.
    for (const auto *list : {&c.annualFee, &c.features, &c.highlights, &c.label, &c.views})
        seed = qHashOptional(*list, seed);
    seed = qHashOptional(c.score, seed);
    return qHashOptional(c.scoreDescription, seed);
}
