#pragma once

#include <QtGlobal>

#include <bit>

// The number rule of unquoted statement fields and the text forms of numbers.
namespace csvnumber {

enum class NumberKind : quint8 { NotANumber, Integer, Real };

// 16 bytes, so it is returned in registers.
struct ParsedNumber {
    NumberKind kind = NumberKind::NotANumber;
    // The qint64 of a whole number or the IEEE 754 pattern of a real.
    quint64 bits = 0;

    [[nodiscard]] qint64 integer() const { return std::bit_cast<qint64>(bits); }
    [[nodiscard]] double real() const { return std::bit_cast<double>(bits); }
};

// Reads [begin, end) as a number, ignoring white space at both ends:
// - whole number: optional sign, then decimal digits or 0x/0X and hexadecimal digits, within the signed
//   64-bit range (a literal outside the range is not a number, so it stays text as read);
// - real: optional sign, digits with an optional fractional part (at least one digit in all), optional
//   exponent (e/E, optional sign, digits); or "NaN", "Infinity", "+Infinity", "-Infinity". A real literal
//   outside the range of a double (1e400, 1e-400) is not a number either.
// Anything else (thousands separators, currency signs, dates, decimal commas, hex floats) is not a number.
[[nodiscard]] ParsedNumber parse(const char16_t *begin, const char16_t *end);

// Longest text form of a number; buffers passed to the formatters hold at least this many characters.
inline constexpr int maximumTextLength = 32;

// Decimal digits with a leading minus when negative. Returns the length written.
int formatInteger(qint64 value, char *buffer);

// The shortest decimal that reads back as the same double: positional with at least one fractional
// digit for magnitudes in [1e-6, 1e21) ("42.0", "-45.5", "0.000001"), otherwise digits, "e", a sign and
// the exponent ("1e+21", "1.5e-7"); "NaN", "Infinity", "-Infinity", "0.0", "-0.0". Returns the length.
int formatReal(double value, char *buffer);

// True when formatReal writes `value` positionally with at most `digits` (0 to 8) fractional digits
// ("12.25" has 2, "42.0" has 0), told without formatting it; false for zero and whenever unsure.
[[nodiscard]] bool hasAtMostFractionalDigits(double value, int digits);

// The length formatReal gives `value` when that is above `limit`; otherwise `limit` or less, told
// without formatting the value when its magnitude and precision keep it within the limit. For
// finding the longest of many texts.
[[nodiscard]] int realTextLengthAbove(double value, int limit);

} // namespace csvnumber
