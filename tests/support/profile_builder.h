#pragma once

#include "profile/info.h"

#include <QString>

#include <optional>

// A profile for a test, named field by field. It starts complete, on the path without a bank
// account: "Ada", a personal customer interested in assets, with a savings account in mind. Each
// call replaces one field (std::nullopt makes it absent), so a test names only what it is about:
//
//     const InfoState ben = ProfileBuilder().name(u"Ben"_s).accountType(SupabaseCustomerType::student);
//
// It converts to InfoState where one is expected; build() gives one where the type must be
// spelled out (QCOMPARE, Qt Test data rows).
class ProfileBuilder {
public:
    ProfileBuilder();
    // Every field absent, as before onboarding.
    [[nodiscard]] static ProfileBuilder empty();

    ProfileBuilder &name(std::optional<QString> value);
    ProfileBuilder &accountType(std::optional<SupabaseCustomerType> value);
    ProfileBuilder &hasBankAccount(std::optional<bool> value);
    ProfileBuilder &bankAccounts(std::optional<BankAccounts> value);
    ProfileBuilder &bankAccountType(std::optional<BankAccountType> value);
    ProfileBuilder &bankAccountTypeLevel5(std::optional<BankAccountTypeLevel5> value);
    ProfileBuilder &accountName(std::optional<QString> value);
    ProfileBuilder &statementCsv(std::optional<QString> value);

    // The path with a bank account: hasBankAccount, the granular type, the account's name and
    // the imported statement. The account type, asked only on the other path, becomes absent.
    ProfileBuilder &bankAccount(BankAccountTypeLevel5 type, const QString &accountName,
                                std::optional<QString> statementCsv);

    [[nodiscard]] InfoState build() const { return m_state; }
    operator InfoState() const { return m_state; }

private:
    InfoState m_state;
};
