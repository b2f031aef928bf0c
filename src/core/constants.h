#pragma once

#include <QColor>
#include <QString>

// Number formats of the offer screens, always US English whatever the host's locale. Rounding is
// half away from zero on the value given; a value that rounds to zero carries no minus sign.

// Whole US dollars: "$" after an optional "-", "," between groups of three digits, no decimals.
// 12.4 -> "$12", 999.6 -> "$1,000", -1234.5 -> "-$1,235", -0.4 -> "$0".
[[nodiscard]] QString formatCurrency(double amount);

// A fraction as a percentage with exactly one decimal: 0.0512 -> "5.1%", 0.05 -> "5.0%",
// 12.345 -> "1,234.5%".
[[nodiscard]] QString formatPercentageWithDecimal(double fraction);

// Bar colour of an offer whose colour text is not a hexadecimal colour: the outline grey of the
// app's Material palette, readable on light and dark surfaces alike.
inline constexpr QRgb offerChartFallbackColor = 0xFF79747E;
