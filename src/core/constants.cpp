/*
 * Builds number texts by rounding first, turning the magnitude into digits and then adding
 * separators, sign and symbol. Taking the sign from the rounded value keeps "-0" from appearing.
 */
#include "core/constants.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace {
const QLocale &usEnglish() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Decimal digits of a whole, non-negative double, exactly.
QString wholeDigits(double whole) {
    // The largest double has 309 whole digits, so the buffer holds any finite value.
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
    Q_ASSERT(error == std::errc());
    return QString::fromLatin1(buffer, end - buffer);
}

QString grouped(const QString &digits) {
    const QString separator = usEnglish().groupSeparator();
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes where a multiple of three digits remains: "1234567" has six left at
        // index 1 and three at index 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

QString nonFinite(double value) {
    return std::isnan(value) ? QStringLiteral("NaN") : QStringLiteral("∞");
}

QString sign(bool negative) {
    return negative ? usEnglish().negativeSign() : QString();
}
} // namespace

QString formatCurrency(double amount) {
    const QString symbol = usEnglish().currencySymbol(QLocale::CurrencySymbol);
    if (!std::isfinite(amount))
        return sign(amount < 0) + symbol + nonFinite(amount);
    const double rounded = std::round(amount);
    return sign(rounded < 0) + symbol + grouped(wholeDigits(std::fabs(rounded)));
}

QString formatPercentageWithDecimal(double fraction) {
    const QString percent = usEnglish().percent();
    const double tenths = std::round(fraction * 1000.0);
    // Tests the scaled value, since a huge finite fraction can overflow to infinity when
    // multiplied.
    if (!std::isfinite(tenths))
        return sign(fraction < 0) + nonFinite(fraction) + percent;
    // Two digits at least, so that one stands before the point: 0.004 gives 4, then "04", then
    // "0.4%".
    const QString digits = wholeDigits(std::fabs(tenths)).rightJustified(2, u'0');
    return sign(tenths < 0) + grouped(digits.chopped(1)) + usEnglish().decimalPoint() + digits.back() +
           percent;
}
