#pragma once

#include "core/iso_date_time.h"
#include "core/result.h"
#include "offers/models.h"
#include "offers/offer_json.h"
#include "profile/account_enums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A deposit offer: one row of the backend's "Deposit" table. Immutable value (change it with
// copyWith); a QML value type with read-only properties. Field order is the JSON order.
struct SupabaseDeposit {
    Q_GADGET
    QML_VALUE_TYPE(supabaseDeposit)
    // Row identifier.
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    // Row creation time (millisecond precision; the record keeps microseconds).
    Q_PROPERTY(QDateTime createdAt READ createdAtValue CONSTANT)
    // Bank offering the product.
    Q_PROPERTY(QString bankName MEMBER bankName CONSTANT)
    // Estimated earning, whole dollars.
    Q_PROPERTY(qint64 estimatedEarning MEMBER estimatedEarning CONSTANT)
    // Image address, or null.
    Q_PROPERTY(QVariant imageUrl READ imageUrlValue CONSTANT)
    // Bank logo: base64 image bytes, possibly as a data URL.
    Q_PROPERTY(QString imageExternalUrl MEMBER imageExternalUrl CONSTANT)
    // Maximum annual percentage yield.
    Q_PROPERTY(double maxAPY MEMBER maxAPY CONSTANT)
    // The offer's yield in percent (4.5 for 4.5 %), or null.
    Q_PROPERTY(QVariant offerAPY READ offerAPYValue CONSTANT)
    // Category value name ("savings").
    Q_PROPERTY(QString offerCategory READ offerCategoryName CONSTANT)
    // Product name.
    Q_PROPERTY(QString offerName MEMBER offerName CONSTANT)
    // Link opened from the card.
    Q_PROPERTY(QString website MEMBER website CONSTANT)
    // ZIP code text.
    Q_PROPERTY(QString zip MEMBER zip CONSTANT)
    // Customer type value name ("personal").
    Q_PROPERTY(QString targetCustomer READ targetCustomerName CONSTANT)
    // Minimum deposit.
    Q_PROPERTY(double minimumDeposit MEMBER minimumDeposit CONSTANT)
    // Hexadecimal colour text: the bar colour in the dark theme.
    Q_PROPERTY(QString imageLightColor MEMBER imageLightColor CONSTANT)
    // Hexadecimal colour text: the bar colour in the light theme.
    Q_PROPERTY(QString imageDarkColor MEMBER imageDarkColor CONSTANT)
    // Insurer text.
    Q_PROPERTY(QString insurers MEMBER insurers CONSTANT)

public:
    QString id;
    IsoDateTime createdAt;
    QString bankName;
    qint64 estimatedEarning = 0;
    std::optional<QString> imageUrl;
    QString imageExternalUrl;
    double maxAPY = 0;
    std::optional<double> offerAPY;
    SupabaseDepositsCategory offerCategory = SupabaseDepositsCategory::checking;
    QString offerName;
    QString website;
    QString zip;
    SupabaseCustomerType targetCustomer = SupabaseCustomerType::personal;
    double minimumDeposit = 0;
    QString imageLightColor;
    QString imageDarkColor;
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

    [[nodiscard]] QDateTime createdAtValue() const { return createdAt.toDateTime(); }
    [[nodiscard]] QVariant imageUrlValue() const { return imageUrl ? QVariant(*imageUrl) : QVariant(); }
    [[nodiscard]] QVariant offerAPYValue() const { return offerAPY ? QVariant(*offerAPY) : QVariant(); }
    [[nodiscard]] QString offerCategoryName() const { return enumName(offerCategory); }
    [[nodiscard]] QString targetCustomerName() const { return enumName(targetCustomer); }
};

[[nodiscard]] size_t qHash(const SupabaseDeposit &deposit, size_t seed = 0);
