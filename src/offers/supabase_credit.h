#pragma once

#include "core/iso_date_time.h"
#include "core/result.h"
#include "offers/models.h"
#include "offers/offer_json.h"
#include "offers/supabase_credit_reward_rate.h"
#include "profile/account_enums.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A credit-card offer: one row of the backend's "Credit" table. Immutable value (change it with
// copyWith). Field order is the JSON order.
// Invariant: a list field that the row did not carry stays absent (std::nullopt), except
// `categories`, which is then empty.
struct SupabaseCredit {
    QString id;
    IsoDateTime createdAt;
    QString name;
    std::optional<QStringList> annualFee;
    QList<SupabaseCreditCategory> categories;
    std::optional<QStringList> features;
    std::optional<QStringList> highlights;
    QString imageExternalUrl; // the card image as bare base64
    QString introBalanceTransferAPR;
    QString introPurchase;
    std::optional<QStringList> label;
    QList<SupabaseCreditRewardRate> rewardsRate;
    std::optional<QString> score;
    std::optional<QString> scoreDescription;
    std::optional<QStringList> views;
    bool isBusiness = false;
    QString link; // opened from the card
    QString introBonus;
    QString introBonusUnit;
    QString topReward;
    QString topRewardUnit;
    double regularAprFrom = 0;
    double regularAprTo = 0;
    double estimatedEarning = 0; // dollars
    SupabaseCustomerType targetCustomer = SupabaseCustomerType::personal;
    QString imageLightColor; // hexadecimal colour text: the bar colour in the dark theme
    QString imageDarkColor;  // hexadecimal colour text: the bar colour in the light theme

    // Decodes one backend row. Texts and booleans must have their JSON type; numbers may be
    // integer or real; nullable fields may be null or absent; categories absent or null gives
    // an empty list; rewardsRate is a required array of {"name", "value"} objects; createdAt must
    // be ISO 8601; category and customer-type texts must match a value name exactly. Fails,
    // naming the field, on the first field that breaks a rule.
    [[nodiscard]] static Result<SupabaseCredit> fromJson(const QJsonObject &json);
    // Every field in field order; nulls are written, not left out; every number is a real.
    [[nodiscard]] OfferJson toJson() const;
    // "SupabaseCredit(id: ..., createdAt: ..., ...)"
    [[nodiscard]] QString toString() const;

    // A copy changed by `change`, which assigns the fields to replace.
    template<class F> [[nodiscard]] SupabaseCredit copyWith(F &&change) const {
        SupabaseCredit copy = *this;
        change(copy);
        return copy;
    }

    [[nodiscard]] bool operator==(const SupabaseCredit &) const = default;
};

[[nodiscard]] size_t qHash(const SupabaseCredit &credit, size_t seed = 0);
