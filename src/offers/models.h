#pragma once

#include "core/enum_traits.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <span>

// Category of a deposit offer. The value name is the text the backend stores and filters on; the
// declaration order is the sort order of category lists.
enum class SupabaseDepositsCategory {
    checking,
    savings,
    mma,
    cd,
    ira,
    businessSavings,
    healthSavings,
    installmentSavings,
    childrensSavings,
    rewardChecking,
    finder,
    businessChecking
};

// Category of a credit-card offer; same rules as SupabaseDepositsCategory.
enum class SupabaseCreditCategory {
    best,
    rewards,
    bonuses,
    transfer,
    zeroInterest,
    noAnnualFee,
    lowInterest,
    travel,
    airline,
    hotel,
    noForeignTransactionFee,
    business,
    student,
    gas
};

// In both enumerations the stored label is the display label ("Money Market"); the backend text
// is the value name.
template<> struct EnumTraits<SupabaseDepositsCategory> {
    static constexpr const char *typeName = "SupabaseDepositsCategory";
    static std::span<const EnumEntry<SupabaseDepositsCategory>> entries();
};
template<> struct EnumTraits<SupabaseCreditCategory> {
    static constexpr const char *typeName = "SupabaseCreditCategory";
    static std::span<const EnumEntry<SupabaseCreditCategory>> entries();
};

// A glyph of the Material Icons font: its ligature name and its code point.
struct CategoryIcon {
    const char *name;
    char16_t codePoint;

    // The one-character text that draws the glyph in the Material Icons font.
    [[nodiscard]] QString text() const { return QString(QChar(codePoint)); }
    [[nodiscard]] bool operator==(const CategoryIcon &other) const { return codePoint == other.codePoint; }
};

// The chip icon of a category. Every category has its own icon, except that
// SupabaseDepositsCategory::rewardChecking and SupabaseCreditCategory::rewards share one.
[[nodiscard]] CategoryIcon categoryIcon(SupabaseDepositsCategory category);
[[nodiscard]] CategoryIcon categoryIcon(SupabaseCreditCategory category);

// One category as the chips show it. A QML value type; `name` is the text setCategory takes.
struct OfferCategoryInfo {
    Q_GADGET
    QML_VALUE_TYPE(offerCategoryInfo)
    // Display label ("Reward Checking").
    Q_PROPERTY(QString label MEMBER label CONSTANT)
public:
    // Value name ("rewardChecking"): the backend text and what setCategory takes.
    QString name;
    QString label;
    // Ligature name of the Material Icons glyph ("redeem").
    QString iconName;
    // The glyph as a one-character text for a Text item in the Material Icons font.
    QString iconText;

    template<class E> [[nodiscard]] static OfferCategoryInfo of(E category) {
        const CategoryIcon icon = categoryIcon(category);
        return {enumName(category), enumLabel(category), QString::fromLatin1(icon.name), icon.text()};
    }
    [[nodiscard]] bool operator==(const OfferCategoryInfo &) const = default;
};

// Hashing of enumeration values for the records' qHash.
template<class E>
requires std::is_enum_v<E>
[[nodiscard]] size_t qHashEnum(E value, size_t seed = 0) {
    return qHash(static_cast<std::underlying_type_t<E>>(value), seed);
}
