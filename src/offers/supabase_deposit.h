#pragma once

#include "core/iso_date_time.h"
#include "core/result.h"
#include "offers/models.h"
#include "offers/offer_json.h"
#include "profile/account_enums.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A deposit offer: one row of the backend's "Deposit" table. Immutable value (change it with
// copyWith). Field order is the JSON order.
struct SupabaseDeposit {
    QString id;
    IsoDateTime createdAt;
    QString bankName;
    qint64 estimatedEarning = 0; // whole dollars
    std::optional<QString> imageUrl;
    QString imageExternalUrl; // the bank logo: base64 image bytes, possibly as a data URL
    double maxAPY = 0;
    std::optional<double> offerAPY; // in percent: 4.5 for 4.5 %
    SupabaseDepositsCategory offerCategory = SupabaseDepositsCategory::checking;
    QString offerName;
    QString website; // opened from the card
    QString zip;
    SupabaseCustomerType targetCustomer = SupabaseCustomerType::personal;
    double minimumDeposit = 0;
    QString imageLightColor; // hexadecimal colour text: the bar colour in the dark theme
    QString imageDarkColor;  // hexadecimal colour text: the bar colour in the light theme
    QString insurers;

    // Decodes one backend row. Texts must be JSON strings; numbers may be integer or real
    // (estimatedEarning is truncated toward zero); imageUrl and offerAPY may be null or absent;
    // createdAt must be ISO 8601; category and customer-type texts must match a value name
    // exactly. Fails, naming the field, on the first field that breaks a rule.
    [[nodiscard]] static Result<SupabaseDeposit> fromJson(const QJsonObject &json);
    // Every field in field order; nulls are written, not left out. estimatedEarning is the only
    // integer, every other number is a real.
    [[nodiscard]] OfferJson toJson() const;
    // "SupabaseDeposit(id: ..., createdAt: ..., ...)"
    [[nodiscard]] QString toString() const;

    // A copy changed by `change`, which assigns the fields to replace.
    template<class F> [[nodiscard]] SupabaseDeposit copyWith(F &&change) const {
        SupabaseDeposit copy = *this;
        change(copy);
        return copy;
    }

    [[nodiscard]] bool operator==(const SupabaseDeposit &) const = default;
};

[[nodiscard]] size_t qHash(const SupabaseDeposit &deposit, size_t seed = 0);
