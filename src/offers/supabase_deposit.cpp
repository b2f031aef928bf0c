/*
 * Converts a deposit offer from a backend JSON row into a value, and from there into output JSON,
 * readable text and a hash. Decoding asks one OfferRowReader for the fields in turn and looks at
 * its failure state once at the end; the other conversions work from the value alone. The field
 * list is repeated in all four functions, so a new field must be entered in each of them.
 */
#include "offers/supabase_deposit.h"

#include <QHashFunctions>

Result<SupabaseDeposit> SupabaseDeposit::fromJson(const QJsonObject &json) {
    OfferRowReader r(json, "SupabaseDeposit");
    SupabaseDeposit d;
    d.id = r.text("id");
    d.createdAt = r.dateTime("createdAt");
    d.bankName = r.text("bankName");
    // Kept as a whole number although the row may carry a real: 120.9 becomes 120, and -0.5
    // becomes 0.
    d.estimatedEarning = r.truncatedInteger("estimatedEarning");
    d.imageUrl = r.nullableText("imageUrl");
    d.imageExternalUrl = r.text("imageExternalUrl");
    d.maxAPY = r.real("maxAPY");
    // Absence is kept apart from zero: a missing rate gives std::nullopt, a rate of 0 gives 0.0.
    // By contrast maxAPY is required.
    d.offerAPY = r.nullableReal("offerAPY");
    d.offerCategory = r.enumValue<SupabaseDepositsCategory>("offerCategory");
    d.offerName = r.text("offerName");
    d.website = r.text("website");
    d.zip = r.text("zip");
    d.targetCustomer = r.enumValue<SupabaseCustomerType>("targetCustomer");
    d.minimumDeposit = r.real("minimumDeposit");
    d.imageLightColor = r.text("imageLightColor");
    d.imageDarkColor = r.text("imageDarkColor");
    d.insurers = r.text("insurers");
    // Checked after the last read, since a failure in any of the reads above must discard the
    // whole offer.
    if (r.failed())
        return r.failure();
    return d;
}

// Writes the keys that fromJson reads; a key renamed in one must be renamed in the other. The
// enums go out by name, not by number, which is the form enumValue matches on decoding.
OfferJson SupabaseDeposit::toJson() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("createdAt"), createdAt.toIsoString()},
        {QStringLiteral("bankName"), bankName},
        {QStringLiteral("estimatedEarning"), estimatedEarning},
        {QStringLiteral("imageUrl"), nullableJson(imageUrl)},
        {QStringLiteral("imageExternalUrl"), imageExternalUrl},
        {QStringLiteral("maxAPY"), maxAPY},
        {QStringLiteral("offerAPY"), nullableJson(offerAPY)},
        {QStringLiteral("offerCategory"), enumName(offerCategory)},
        {QStringLiteral("offerName"), offerName},
        {QStringLiteral("website"), website},
        {QStringLiteral("zip"), zip},
        {QStringLiteral("targetCustomer"), enumName(targetCustomer)},
        {QStringLiteral("minimumDeposit"), minimumDeposit},
        {QStringLiteral("imageLightColor"), imageLightColor},
        {QStringLiteral("imageDarkColor"), imageDarkColor},
        {QStringLiteral("insurers"), insurers},
    };
}

QString SupabaseDeposit::toString() const {
    return RecordTextBuilder("SupabaseDeposit")
        .field("id", id)
        .field("createdAt", createdAt)
        .field("bankName", bankName)
        .field("estimatedEarning", estimatedEarning)
        .field("imageUrl", imageUrl)
        .field("imageExternalUrl", imageExternalUrl)
        .field("maxAPY", maxAPY)
        .field("offerAPY", offerAPY)
        .field("offerCategory", offerCategory)
        .field("offerName", offerName)
        .field("website", website)
        .field("zip", zip)
        .field("targetCustomer", targetCustomer)
        .field("minimumDeposit", minimumDeposit)
        .field("imageLightColor", imageLightColor)
        .field("imageDarkColor", imageDarkColor)
        .field("insurers", insurers)
        .text();
}

// Covers the fields that operator== compares, so equal offers hash alike. The two optional fields
// are mixed in afterwards through qHashOptional, each step starting from the previous seed.
size_t qHash(const SupabaseDeposit &d, size_t seed) {
    seed = qHashMulti(seed, d.id, d.createdAt, d.bankName, d.estimatedEarning, d.imageExternalUrl, d.maxAPY,
                      qHashEnum(d.offerCategory), d.offerName, d.website, d.zip, qHashEnum(d.targetCustomer),
                      d.minimumDeposit, d.imageLightColor, d.imageDarkColor, d.insurers);
    seed = qHashOptional(d.imageUrl, seed);
    return qHashOptional(d.offerAPY, seed);
}
