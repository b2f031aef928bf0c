#pragma once

#include "core/result.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One reward rate of a credit-card offer. Immutable value; a QML value type.
struct SupabaseCreditRewardRate {
    Q_GADGET
    QML_VALUE_TYPE(supabaseCreditRewardRate)
    // What the rate applies to ("Dining").
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    // The rate text ("3x").
    Q_PROPERTY(QString value MEMBER value CONSTANT)
public:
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
