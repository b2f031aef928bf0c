#pragma once

#include "core/enum_traits.h"

#include <QMetaType>
#include <QString>

#include <optional>

// The user's customer type; also the target customer of each offer. Stored label = value name.
enum class SupabaseCustomerType { personal, business, student };

// Side of the balance sheet of the account the user is interested in. Stored label = value name.
enum class BankAccounts { asset, liability };

// Stored label = value name.
enum class BankAccountType { checking, savings };

// Granular account types. Values 0-56 are assets, 57-81 liabilities. The stored label is the
// display label ("401K Account"), never the value name; labels are exact, capitalisation included.
enum class BankAccountTypeLevel5 {
    insuranceAccount,
    investmentAccount,
    land,
    courtCosts,
    otherCurrentAsset,
    foodInventory,
    taxAdvantagedAccount,
    warehouseEquipment,
    inventory,
    accountAccount,
    accumulatedDepletion,
    prepaidInsurance,
    tractorsAndTrailers,
    investmentCertificate,
    allowanceForDoubtfulAccounts,
    payrollClearing,
    constructionEquipment,
    marketableSecurities,
    otherNonCurrentAsset,
    accumulatedDepreciation,
    savingsPlanAccount,
    stockPlanAccount,
    retainageReceivable,
    medicalEquipment,
    expertWitnessFees,
    utmaAccount,
    furnitureAndEquipment,
    buildingsAndImprovements,
    driverAdvances,
    shareAccount,
    cryptocurrencyAccount,
    discountOnNotesReceivable,
    uncategorizedAsset,
    annuityAccount,
    filingFees,
    mutualFundAccount,
    brokerageAccount,
    intangibleAsset,
    pensionAccount,
    accountsReceivable,
    obsoleteInventoryReserves,
    bankAccount,
    accumulatedAmortization,
    k401Account,
    securityDepositsAsset,
    advancedClientCosts,
    tradeAccountsReceivable,
    landscapingEquipment,
    retirementAccount,
    cashOnHand,
    vendorPrepaymentsAndVendorCredits,
    savingsAccount,
    incomeFundAccount,
    ugmaAccount,
    rothIRA,
    constructionInProgress,
    trustAccount,
    advanceCustomerPayments,
    uncategorizedLiability,
    shortTermDebt,
    lineOfCredit,
    discountOnNotesPayable,
    payrollLiabilities,
    accountsPayable,
    bondIssueCosts,
    customerDepositsReceived,
    discountOnBondsPayable,
    shareholderLoan,
    creditCard,
    deferredTaxLiability,
    employeeTipsPayable,
    tenantSecurityDepositsHeld,
    customerDeposits,
    loan,
    customerPrepaymentsAndCustomerCredits,
    unearnedRevenue,
    accruedLiability,
    taxesPayable,
    loanAndLineOfCredit,
    salesTaxes,
    otherNonCurrentLiability,
    longTermDebt
};

template<> struct EnumTraits<SupabaseCustomerType> {
    static constexpr const char *typeName = "SupabaseCustomerType";
    static std::span<const EnumEntry<SupabaseCustomerType>> entries();
};
template<> struct EnumTraits<BankAccounts> {
    static constexpr const char *typeName = "BankAccounts";
    static std::span<const EnumEntry<BankAccounts>> entries();
};
template<> struct EnumTraits<BankAccountType> {
    static constexpr const char *typeName = "BankAccountType";
    static std::span<const EnumEntry<BankAccountType>> entries();
};
template<> struct EnumTraits<BankAccountTypeLevel5> {
    static constexpr const char *typeName = "BankAccountTypeLevel5";
    static std::span<const EnumEntry<BankAccountTypeLevel5>> entries();
};

// The balance-sheet side a granular account type belongs to.
[[nodiscard]] BankAccounts categoryOf(BankAccountTypeLevel5 value);
