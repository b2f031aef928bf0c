/*
 * Holds the fixed tables behind four profile enums: each value with its name and label, and for
 * the granular account types also the category, asset or liability. The entries() methods hand out
 * views of these tables, while categoryOf uses a value's number directly as a row index. The
 * granular list is copied at compile time from the rows that hold the categories, so the same
 * position means the same type in both. Row order is therefore a contract with the enum.
 */
#include "profile/account_enums.h"

namespace {
// EnumEntry serves all four enums, but only the granular types belong to a category, so the
// category sits beside the entry instead of inside it.
struct Level5Row {
    // Written as value, name, label. The label has to be spelled out because it does not follow
    // from the name: k401Account reads "401K Account", and "Accumulated depletion" and
    // "Accumulated Depreciation" differ in their capitals. Even a tidied capital would no longer
    // equal a label stored earlier.
    EnumEntry<BankAccountTypeLevel5> entry;
    // The 57 assets fill rows 0 to 56 and the 25 liabilities rows 57 to 81, but no code here
    // relies on that split: the category is read from the row itself.
    BankAccounts category;
};

// Order, names, labels and categories are fixed: the label is what the store keeps.
constexpr Level5Row level5Rows[] = {
    {{BankAccountTypeLevel5::insuranceAccount, "insuranceAccount", "Insurance Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::investmentAccount, "investmentAccount", "Investment Account"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::land, "land", "Land"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::courtCosts, "courtCosts", "Court Costs"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::otherCurrentAsset, "otherCurrentAsset", "Other Current Asset"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::foodInventory, "foodInventory", "Food Inventory"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::taxAdvantagedAccount, "taxAdvantagedAccount", "Tax-advantaged Account"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::warehouseEquipment, "warehouseEquipment", "Warehouse Equipment"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::inventory, "inventory", "Inventory"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::accountAccount, "accountAccount", "Account Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::accumulatedDepletion, "accumulatedDepletion", "Accumulated depletion"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::prepaidInsurance, "prepaidInsurance", "Prepaid Insurance"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::tractorsAndTrailers, "tractorsAndTrailers", "Tractors and Trailers"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::investmentCertificate, "investmentCertificate", "Investment Certificate"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::allowanceForDoubtfulAccounts, "allowanceForDoubtfulAccounts",
      "Allowance for doubtful accounts"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::payrollClearing, "payrollClearing", "Payroll Clearing"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::constructionEquipment, "constructionEquipment", "Construction Equipment"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::marketableSecurities, "marketableSecurities", "Marketable Securities"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::otherNonCurrentAsset, "otherNonCurrentAsset", "Other Non-Current Asset"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::accumulatedDepreciation, "accumulatedDepreciation", "Accumulated Depreciation"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::savingsPlanAccount, "savingsPlanAccount", "Savings Plan Account"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::stockPlanAccount, "stockPlanAccount", "Stock Plan Account"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::retainageReceivable, "retainageReceivable", "Retainage Receivable"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::medicalEquipment, "medicalEquipment", "Medical Equipment"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::expertWitnessFees, "expertWitnessFees", "Expert Witness Fees"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::utmaAccount, "utmaAccount", "UTMA Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::furnitureAndEquipment, "furnitureAndEquipment", "Furniture and Equipment"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::buildingsAndImprovements, "buildingsAndImprovements",
      "Buildings and Improvements"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::driverAdvances, "driverAdvances", "Driver Advances"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::shareAccount, "shareAccount", "Share Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::cryptocurrencyAccount, "cryptocurrencyAccount", "Cryptocurrency Account"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::discountOnNotesReceivable, "discountOnNotesReceivable",
      "Discount on notes receivable"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::uncategorizedAsset, "uncategorizedAsset", "Uncategorized Asset"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::annuityAccount, "annuityAccount", "Annuity Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::filingFees, "filingFees", "Filing Fees"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::mutualFundAccount, "mutualFundAccount", "Mutual Fund Account"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::brokerageAccount, "brokerageAccount", "Brokerage Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::intangibleAsset, "intangibleAsset", "Intangible Asset"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::pensionAccount, "pensionAccount", "Pension Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::accountsReceivable, "accountsReceivable", "Accounts Receivable"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::obsoleteInventoryReserves, "obsoleteInventoryReserves",
      "Obsolete inventory reserves"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::bankAccount, "bankAccount", "Bank Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::accumulatedAmortization, "accumulatedAmortization", "Accumulated Amortization"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::k401Account, "k401Account", "401K Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::securityDepositsAsset, "securityDepositsAsset", "Security Deposits Asset"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::advancedClientCosts, "advancedClientCosts", "Advanced Client Costs"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::tradeAccountsReceivable, "tradeAccountsReceivable", "Trade accounts receivable"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::landscapingEquipment, "landscapingEquipment", "Landscaping Equipment"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::retirementAccount, "retirementAccount", "Retirement Account"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::cashOnHand, "cashOnHand", "Cash on Hand"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::vendorPrepaymentsAndVendorCredits, "vendorPrepaymentsAndVendorCredits",
      "Vendor Prepayments and Vendor Credits"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::savingsAccount, "savingsAccount", "Savings Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::incomeFundAccount, "incomeFundAccount", "Income Fund Account"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::ugmaAccount, "ugmaAccount", "UGMA Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::rothIRA, "rothIRA", "Roth IRA"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::constructionInProgress, "constructionInProgress", "Construction in Progress"},
     BankAccounts::asset},
    {{BankAccountTypeLevel5::trustAccount, "trustAccount", "Trust Account"}, BankAccounts::asset},
    {{BankAccountTypeLevel5::advanceCustomerPayments, "advanceCustomerPayments", "Advance Customer Payments"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::uncategorizedLiability, "uncategorizedLiability", "Uncategorized Liability"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::shortTermDebt, "shortTermDebt", "Short-Term Debt"}, BankAccounts::liability},
    {{BankAccountTypeLevel5::lineOfCredit, "lineOfCredit", "Line of Credit"}, BankAccounts::liability},
    {{BankAccountTypeLevel5::discountOnNotesPayable, "discountOnNotesPayable", "Discount on Notes Payable"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::payrollLiabilities, "payrollLiabilities", "Payroll Liabilities"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::accountsPayable, "accountsPayable", "Accounts Payable"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::bondIssueCosts, "bondIssueCosts", "Bond Issue Costs"}, BankAccounts::liability},
    {{BankAccountTypeLevel5::customerDepositsReceived, "customerDepositsReceived",
      "Customer Deposits Received"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::discountOnBondsPayable, "discountOnBondsPayable", "Discount on bonds payable"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::shareholderLoan, "shareholderLoan", "Shareholder Loan"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::creditCard, "creditCard", "Credit Card"}, BankAccounts::liability},
    {{BankAccountTypeLevel5::deferredTaxLiability, "deferredTaxLiability", "Deferred Tax Liability"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::employeeTipsPayable, "employeeTipsPayable", "Employee Tips Payable"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::tenantSecurityDepositsHeld, "tenantSecurityDepositsHeld",
      "Tenant Security Deposits Held"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::customerDeposits, "customerDeposits", "Customer Deposits"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::loan, "loan", "Loan"}, BankAccounts::liability},
    {{BankAccountTypeLevel5::customerPrepaymentsAndCustomerCredits, "customerPrepaymentsAndCustomerCredits",
      "Customer Prepayments and Customer Credits"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::unearnedRevenue, "unearnedRevenue", "Unearned Revenue"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::accruedLiability, "accruedLiability", "Accrued Liability"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::taxesPayable, "taxesPayable", "Taxes Payable"}, BankAccounts::liability},
    {{BankAccountTypeLevel5::loanAndLineOfCredit, "loanAndLineOfCredit", "Loan and Line of Credit"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::salesTaxes, "salesTaxes", "Sales Taxes"}, BankAccounts::liability},
    {{BankAccountTypeLevel5::otherNonCurrentLiability, "otherNonCurrentLiability",
      "Other Non-Current Liability"},
     BankAccounts::liability},
    {{BankAccountTypeLevel5::longTermDebt, "longTermDebt", "Long-Term Debt"}, BankAccounts::liability}};
// The array takes its length from its rows, so a dropped or doubled row stops the build. Two
// swapped rows still count 82 and pass: with trustAccount (row 56) and advanceCustomerPayments
// (row 57) exchanged, categoryOf would give each the other's category. A new type needs its
// enumerator, a row at the same position and a new number here.
static_assert(std::size(level5Rows) == 82);

// A span needs its entries directly next to each other, and in level5Rows a category lies between
// them, so the entries get an array of their own. The compiler fills it, so the list is ready
// before any code runs, constructors of static objects included.
constexpr auto level5Entries = [] {
    // A function cannot return a built-in array, hence std::array. Its length follows the rows,
    // which leaves no second number to keep up to date.
    std::array<EnumEntry<BankAccountTypeLevel5>, std::size(level5Rows)> out{};
    // Copies by position: entry 2 is land because row 2 is, so an index into one table also fits
    // the other.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = level5Rows[i].entry;
    return out;
}();

// Name and label are the same text in this table and the two below, unlike in the granular one, so
// code that confuses the two goes wrong only there. AnswerButtons::chooseAccountType takes these
// names, so renaming one means changing its callers too.
constexpr EnumEntry<SupabaseCustomerType> customerTypes[] = {
    {SupabaseCustomerType::personal, "personal", "personal"},
    {SupabaseCustomerType::business, "business", "business"},
    {SupabaseCustomerType::student, "student", "student"},
};
// CategoryQuestion numbers the categories 0 for asset and 1 for liability, which is the order of
// these rows; keep the two in step.
constexpr EnumEntry<BankAccounts> bankAccounts[] = {
    {BankAccounts::asset, "asset", "asset"},
    {BankAccounts::liability, "liability", "liability"},
};
// FindBankQuestion counts in this order as well, 0 for checking and 1 for savings, and shows the
// names capitalised, so "checking" appears as "Checking".
constexpr EnumEntry<BankAccountType> bankAccountTypes[] = {
    {BankAccountType::checking, "checking", "checking"},
    {BankAccountType::savings, "savings", "savings"},
};
} // namespace

// The span covers the static table without copying it, so it stays valid for the life of the
// program. It takes its length from the array, and a row added above appears here with no further
// change.
std::span<const EnumEntry<SupabaseCustomerType>> EnumTraits<SupabaseCustomerType>::entries() {
    return customerTypes;
}
std::span<const EnumEntry<BankAccounts>> EnumTraits<BankAccounts>::entries() {
    return bankAccounts;
}
std::span<const EnumEntry<BankAccountType>> EnumTraits<BankAccountType>::entries() {
    return bankAccountTypes;
}
// Gives all 82 types, both categories in one list. A caller that wants one category has to filter
// with categoryOf; for liability that leaves 25 entries, the first being advanceCustomerPayments.
std::span<const EnumEntry<BankAccountTypeLevel5>> EnumTraits<BankAccountTypeLevel5>::entries() {
    return level5Entries;
}

// Finds the category by position, without a search. This needs enumerators that count up from 0 in
// row order with no gaps: land, as number 2, reads the third row and gives asset, while
// advanceCustomerPayments, as 57, gives liability. The value must be a declared enumerator; a
// number cast to the enum has to lie within 0 to 81, because any other would index outside the
// array.
BankAccounts categoryOf(BankAccountTypeLevel5 value) {
    return level5Rows[size_t(value)].category;
}
