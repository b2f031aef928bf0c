#include "offers/models.h"

namespace {
// Order, value names and labels are fixed: the names are the backend's texts.
constexpr EnumEntry<SupabaseDepositsCategory> depositCategories[] = {
    {SupabaseDepositsCategory::checking, "checking", "Checking"},
    {SupabaseDepositsCategory::savings, "savings", "Savings"},
    {SupabaseDepositsCategory::mma, "mma", "Money Market"},
    {SupabaseDepositsCategory::cd, "cd", "Certificate of Deposit"},
    {SupabaseDepositsCategory::ira, "ira", "Individual Retirement"},
    {SupabaseDepositsCategory::businessSavings, "businessSavings", "Business Savings"},
    {SupabaseDepositsCategory::healthSavings, "healthSavings", "Health Savings"},
    {SupabaseDepositsCategory::installmentSavings, "installmentSavings", "Installment Savings"},
    {SupabaseDepositsCategory::childrensSavings, "childrensSavings", "Children's Savings"},
    {SupabaseDepositsCategory::rewardChecking, "rewardChecking", "Reward Checking"},
    {SupabaseDepositsCategory::finder, "finder", "Finder"},
    {SupabaseDepositsCategory::businessChecking, "businessChecking", "Business Checking"},
};

constexpr EnumEntry<SupabaseCreditCategory> creditCategories[] = {
    {SupabaseCreditCategory::best, "best", "Best"},
    {SupabaseCreditCategory::rewards, "rewards", "Rewards"},
    {SupabaseCreditCategory::bonuses, "bonuses", "Bonuses"},
    {SupabaseCreditCategory::transfer, "transfer", "Transfer"},
    {SupabaseCreditCategory::zeroInterest, "zeroInterest", "Zero Interest"},
    {SupabaseCreditCategory::noAnnualFee, "noAnnualFee", "No Annual Fee"},
    {SupabaseCreditCategory::lowInterest, "lowInterest", "Low Interest"},
    {SupabaseCreditCategory::travel, "travel", "Travel"},
    {SupabaseCreditCategory::airline, "airline", "Airline"},
    {SupabaseCreditCategory::hotel, "hotel", "Hotel"},
    {SupabaseCreditCategory::noForeignTransactionFee, "noForeignTransactionFee",
     "No Foreign Transaction Fee"},
    {SupabaseCreditCategory::business, "business", "Business"},
    {SupabaseCreditCategory::student, "student", "Student"},
    {SupabaseCreditCategory::gas, "gas", "Gas"},
};

// Shared by rewardChecking and rewards.
constexpr CategoryIcon rewardIcon{"redeem", 0xe8b1};

// Indexed by value; code points of the Material Icons font.
constexpr CategoryIcon depositIcons[] = {
    {"account_balance_wallet", 0xe850}, // checking
    {"savings", 0xe2eb},                // savings
    {"show_chart", 0xe6e1},             // mma
    {"workspace_premium", 0xe7af},      // cd
    {"elderly", 0xf21a},                // ira
    {"business_center", 0xeb3f},        // businessSavings
    {"health_and_safety", 0xe1d5},      // healthSavings
    {"event_repeat", 0xeb7b},           // installmentSavings
    {"child_friendly", 0xeb42},         // childrensSavings
    rewardIcon,                         // rewardChecking
    {"manage_search", 0xf02f},          // finder
    {"business", 0xe0af},               // businessChecking
};

constexpr CategoryIcon creditIcons[] = {
    {"emoji_events", 0xea23},      // best
    rewardIcon,                    // rewards
    {"card_giftcard", 0xe8f6},     // bonuses
    {"swap_horiz", 0xe8d4},        // transfer
    {"percent", 0xeb58},           // zeroInterest
    {"money_off", 0xe25c},         // noAnnualFee
    {"trending_down", 0xe8e3},     // lowInterest
    {"luggage", 0xf235},           // travel
    {"flight", 0xe539},            // airline
    {"hotel", 0xe53a},             // hotel
    {"currency_exchange", 0xeb70}, // noForeignTransactionFee
    {"work", 0xe8f9},              // business
    {"school", 0xe80c},            // student
    {"local_gas_station", 0xe546}, // gas
};

static_assert(std::size(depositIcons) == std::size(depositCategories));
static_assert(std::size(creditIcons) == std::size(creditCategories));
} // namespace

std::span<const EnumEntry<SupabaseDepositsCategory>> EnumTraits<SupabaseDepositsCategory>::entries() {
    return depositCategories;
}

std::span<const EnumEntry<SupabaseCreditCategory>> EnumTraits<SupabaseCreditCategory>::entries() {
    return creditCategories;
}

CategoryIcon categoryIcon(SupabaseDepositsCategory category) {
    return depositIcons[size_t(category)];
}

CategoryIcon categoryIcon(SupabaseCreditCategory category) {
    return creditIcons[size_t(category)];
}
