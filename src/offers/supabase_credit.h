#pragma once

#include "core/iso_date_time.h"
#include "core/result.h"
#include "offers/models.h"
#include "offers/offer_json.h"
#include "offers/supabase_credit_reward_rate.h"
#include "profile/account_enums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A credit-card offer: one row of the backend's "Credit" table. Immutable value (change it with
// copyWith); a QML value type with read-only properties. Field order is the JSON order.
// Invariant: a list field that the row did not carry stays absent (std::nullopt), except
// `categories`, which is then empty.
struct SupabaseCredit {
    Q_GADGET
    QML_VALUE_TYPE(supabaseCredit)
    // Row identifier.
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    // Row creation time (millisecond precision; the record keeps microseconds).
    Q_PROPERTY(QDateTime createdAt READ createdAtValue CONSTANT)
    // Card product name.
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    // Annual fee lines (list of texts), or null.
    Q_PROPERTY(QVariant annualFee READ annualFeeValue CONSTANT)
    // Value names of the categories the card belongs to.
    Q_PROPERTY(QStringList categories READ categoryNames CONSTANT)
    // Feature lines, or null.
    Q_PROPERTY(QVariant features READ featuresValue CONSTANT)
    // Highlight lines, or null.
    Q_PROPERTY(QVariant highlights READ highlightsValue CONSTANT)
    // Card image as bare base64.
    Q_PROPERTY(QString imageExternalUrl MEMBER imageExternalUrl CONSTANT)
    // Introductory balance-transfer APR text.
    Q_PROPERTY(QString introBalanceTransferAPR MEMBER introBalanceTransferAPR CONSTANT)
    // Introductory purchase-rate text.
    Q_PROPERTY(QString introPurchase MEMBER introPurchase CONSTANT)
    // Label lines, or null.
    Q_PROPERTY(QVariant label READ labelValue CONSTANT)
    // Reward rates (supabaseCreditRewardRate values).
    Q_PROPERTY(QVariantList rewardsRate READ rewardsRateValue CONSTANT)
    // Credit score text, or null.
    Q_PROPERTY(QVariant score READ scoreValue CONSTANT)
    // Credit score description, or null.
    Q_PROPERTY(QVariant scoreDescription READ scoreDescriptionValue CONSTANT)
    // View lines, or null.
    Q_PROPERTY(QVariant views READ viewsValue CONSTANT)
    // Whether it is a business card.
    Q_PROPERTY(bool isBusiness MEMBER isBusiness CONSTANT)
    // Link opened from the card.
    Q_PROPERTY(QString link MEMBER link CONSTANT)
    // Introductory bonus text.
    Q_PROPERTY(QString introBonus MEMBER introBonus CONSTANT)
    // Unit of the bonus.
    Q_PROPERTY(QString introBonusUnit MEMBER introBonusUnit CONSTANT)
    // Top reward text.
    Q_PROPERTY(QString topReward MEMBER topReward CONSTANT)
    // Unit of the top reward.
    Q_PROPERTY(QString topRewardUnit MEMBER topRewardUnit CONSTANT)
    // Lower regular APR.
    Q_PROPERTY(double regularAprFrom MEMBER regularAprFrom CONSTANT)
    // Upper regular APR.
    Q_PROPERTY(double regularAprTo MEMBER regularAprTo CONSTANT)
    // Estimated earning in dollars.
    Q_PROPERTY(double estimatedEarning MEMBER estimatedEarning CONSTANT)
    // Customer type value name ("personal").
    Q_PROPERTY(QString targetCustomer READ targetCustomerName CONSTANT)
    // Hexadecimal colour text: the bar colour in the dark theme.
    Q_PROPERTY(QString imageLightColor MEMBER imageLightColor CONSTANT)
    // Hexadecimal colour text: the bar colour in the light theme.
    Q_PROPERTY(QString imageDarkColor MEMBER imageDarkColor CONSTANT)

public:
    QString id;
    IsoDateTime createdAt;
    QString name;
    std::optional<QStringList> annualFee;
    QList<SupabaseCreditCategory> categories;
    std::optional<QStringList> features;
    std::optional<QStringList> highlights;
    QString imageExternalUrl;
    QString introBalanceTransferAPR;
    QString introPurchase;
    std::optional<QStringList> label;
    QList<SupabaseCreditRewardRate> rewardsRate;
    std::optional<QString> score;
    std::optional<QString> scoreDescription;
    std::optional<QStringList> views;
    bool isBusiness = false;
    QString link;
    QString introBonus;
    QString introBonusUnit;
    QString topReward;
    QString topRewardUnit;
    double regularAprFrom = 0;
    double regularAprTo = 0;
    double estimatedEarning = 0;
    SupabaseCustomerType targetCustomer = SupabaseCustomerType::personal;
    QString imageLightColor;
    QString imageDarkColor;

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

    [[nodiscard]] QDateTime createdAtValue() const { return createdAt.toDateTime(); }
    [[nodiscard]] QVariant annualFeeValue() const { return listValue(annualFee); }
    [[nodiscard]] QStringList categoryNames() const;
    [[nodiscard]] QVariant featuresValue() const { return listValue(features); }
    [[nodiscard]] QVariant highlightsValue() const { return listValue(highlights); }
    [[nodiscard]] QVariant labelValue() const { return listValue(label); }
    [[nodiscard]] QVariantList rewardsRateValue() const;
    [[nodiscard]] QVariant scoreValue() const { return score ? QVariant(*score) : QVariant(); }
    [[nodiscard]] QVariant scoreDescriptionValue() const {
        return scoreDescription ? QVariant(*scoreDescription) : QVariant();
    }
    [[nodiscard]] QVariant viewsValue() const { return listValue(views); }
    [[nodiscard]] QString targetCustomerName() const { return enumName(targetCustomer); }

private:
    [[nodiscard]] static QVariant listValue(const std::optional<QStringList> &list) {
        return list ? QVariant(*list) : QVariant();
    }
};

[[nodiscard]] size_t qHash(const SupabaseCredit &credit, size_t seed = 0);
