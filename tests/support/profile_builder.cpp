/*
 * Builds an InfoState by changing one held copy in place. Each setter returns the same builder, so
 * calls chain and a later call overwrites an earlier one on the same field. The single-field
 * setters don't adjust related fields; bankAccount() is the one that changes several together.
 */
#include "profile_builder.h"

ProfileBuilder::ProfileBuilder() {
    m_state.name = QStringLiteral("Ada");
    m_state.accountType = SupabaseCustomerType::personal;
    m_state.hasBankAccount = false;
    m_state.bankAccounts = BankAccounts::asset;
    m_state.bankAccountType = BankAccountType::savings;
}

// The constructor fills in the sample profile first, so the whole state is replaced afterwards to
// drop those values.
ProfileBuilder ProfileBuilder::empty() {
    ProfileBuilder builder;
    builder.m_state = InfoState{};
    return builder;
}

ProfileBuilder &ProfileBuilder::name(std::optional<QString> value) {
    m_state.name = std::move(value);
    return *this;
}

ProfileBuilder &ProfileBuilder::accountType(std::optional<SupabaseCustomerType> value) {
    m_state.accountType = value;
    return *this;
}

ProfileBuilder &ProfileBuilder::hasBankAccount(std::optional<bool> value) {
    m_state.hasBankAccount = value;
    return *this;
}

ProfileBuilder &ProfileBuilder::bankAccounts(std::optional<BankAccounts> value) {
    m_state.bankAccounts = value;
    return *this;
}

ProfileBuilder &ProfileBuilder::bankAccountType(std::optional<BankAccountType> value) {
    m_state.bankAccountType = value;
    return *this;
}

ProfileBuilder &ProfileBuilder::bankAccountTypeLevel5(std::optional<BankAccountTypeLevel5> value) {
    m_state.bankAccountTypeLevel5 = value;
    return *this;
}

ProfileBuilder &ProfileBuilder::accountName(std::optional<QString> value) {
    m_state.accountName = std::move(value);
    return *this;
}

ProfileBuilder &ProfileBuilder::statementCsv(std::optional<QString> value) {
    m_state.statementCsv = std::move(value);
    return *this;
}

// Leaves accountType and bankAccounts as they were: after the default constructor they are still
// personal and asset. Calling bankAccountType() after this would put back the field that is
// cleared here.
ProfileBuilder &ProfileBuilder::bankAccount(BankAccountTypeLevel5 type, const QString &accountName,
                                            std::optional<QString> statementCsv) {
    m_state.hasBankAccount = true;
    m_state.bankAccountType.reset();
    m_state.bankAccountTypeLevel5 = type;
    m_state.accountName = accountName;
    m_state.statementCsv = std::move(statementCsv);
    return *this;
}
