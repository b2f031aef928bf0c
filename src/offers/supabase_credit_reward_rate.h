#pragma once

#include "core/result.h"

#include <QJsonObject>
#include <QString>

// One reward rate of a credit-card offer. Immutable value.
struct SupabaseCreditRewardRate {
    QString name;
    QString value;

    // Both keys are required strings.
    [[nodiscard]] static Result<SupabaseCreditRewardRate> fromJson(const QJsonObject &json);
    // {"name": ..., "value": ...}
    [[nodiscard]] QJsonObject toJson() const;
    // "SupabaseCreditRewardRate(name: Dining, value: 3x)". The assistant sends this form; it
    // must not change.
    [[nodiscard]] QString toString() const;

    template<class F> [[nodiscard]] SupabaseCreditRewardRate copyWith(F &&change) const {
        SupabaseCreditRewardRate copy = *this;
        change(copy);
        return copy;
    }

    [[nodiscard]] bool operator==(const SupabaseCreditRewardRate &) const = default;
};

[[nodiscard]] size_t qHash(const SupabaseCreditRewardRate &rate, size_t seed = 0);
