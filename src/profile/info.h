#pragma once

#include "profile/account_enums.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The profile record: everything onboarding learns about the user. Immutable by convention: the
// holder hands out copies and every change is a copy with some fields replaced.
struct InfoState {
    Q_GADGET
    QML_VALUE_TYPE(infoState)
    // Read-only views for QML; an absent field reads as undefined/null.
    Q_PROPERTY(QVariant name READ nameValue)
    Q_PROPERTY(QVariant accountType READ accountTypeName)
    Q_PROPERTY(QVariant hasBankAccount READ hasBankAccountValue)
    Q_PROPERTY(QVariant bankAccounts READ bankAccountsName)
    Q_PROPERTY(QVariant bankAccountType READ bankAccountTypeName)
    Q_PROPERTY(QVariant bankAccountTypeLevel5 READ bankAccountTypeLevel5Label)
    Q_PROPERTY(QVariant accountName READ accountNameValue)
    Q_PROPERTY(bool hasStatement READ hasStatement)

public:
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<SupabaseCustomerType> accountType;
    std::optional<bool> hasBankAccount;
    std::optional<BankAccounts> bankAccounts;
    std::optional<BankAccountType> bankAccountType;
    std::optional<BankAccountTypeLevel5> bankAccountTypeLevel5;
    std::optional<QString> accountName;
    std::optional<QString> statementCsv;

    // A copy changed by `change`, which assigns the fields to replace (std::nullopt makes a
    // field absent); every other field keeps its value.
    template<class F> [[nodiscard]] InfoState copyWith(F &&change) const {
        InfoState copy = *this;
        change(copy);
        return copy;
    }

    // Whether onboarding is complete. Only presence counts: an empty name or statement is present.
    [[nodiscard]] bool isFilled() const;

    [[nodiscard]] bool operator==(const InfoState &) const = default;
    // "InfoState(id: 0, name: Ada, accountType: SupabaseCustomerType.personal, ...)", absent as null.
    [[nodiscard]] QString toString() const;
    // Keys in field order; enumerations as value names ("k401Account"), absent as null.
    [[nodiscard]] QJsonObject toJson() const;

    [[nodiscard]] QVariant nameValue() const;
    [[nodiscard]] QVariant accountTypeName() const;
    [[nodiscard]] QVariant hasBankAccountValue() const;
    [[nodiscard]] QVariant bankAccountsName() const;
    [[nodiscard]] QVariant bankAccountTypeName() const;
    [[nodiscard]] QVariant bankAccountTypeLevel5Label() const;
    [[nodiscard]] QVariant accountNameValue() const;
    [[nodiscard]] bool hasStatement() const { return statementCsv.has_value(); }
};

[[nodiscard]] size_t qHash(const InfoState &state, size_t seed = 0);
