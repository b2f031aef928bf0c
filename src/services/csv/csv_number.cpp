/*
 * Decides whether a CSV field is a number and writes numbers back as text. parse() trims the
 * field, rejects most text by its first character and hands an ASCII copy to parseAscii(), which
 * tries words, hexadecimal, whole numbers and decimals in that order. The format functions fill
 * the caller's buffer, which needs room for maximumTextLength characters, and return the length
 * without adding a terminator. Reals are written with a point, an exponent or a word, so parse()
 * reads them back as reals and not as integers.
 */
#include "services/csv/csv_number.h"

#include <QChar>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace csvnumber {

namespace {

bool isSpace(char16_t c) {
    if (c < 0x80)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    return QChar::isSpace(char32_t(c));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length is compared first, so memcmp stays inside the field and a mere prefix such as "Inf"
// does not match.
bool equals(const char *begin, const char *end, const char *literal) {
    const auto length = std::strlen(literal);
    return size_t(end - begin) == length && std::memcmp(begin, literal, length) == 0;
}

ParsedNumber integerNumber(qint64 value) {
    return {NumberKind::Integer, value, 0.0};
}
ParsedNumber realNumber(double value) {
    return {NumberKind::Real, 0, value};
}

// [begin, end) is trimmed, non-empty ASCII.
ParsedNumber parseAscii(const char *begin, const char *end) {
    const char *p = begin;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (p == end)
        return {};
    // from_chars takes a leading minus but no plus sign.
    const char *signedStart = negative ? p - 1 : p;

    if (equals(p, end, "Infinity"))
        return realNumber(negative ? -std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::infinity());
    // NaN takes no sign: after one, p has moved past begin and "-NaN" is not a number.
    if (equals(p, end, "NaN"))
        return p == begin ? realNumber(std::numeric_limits<double>::quiet_NaN()) : ParsedNumber{};

    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // The magnitude is read unsigned and the sign applied afterwards, because the lowest
        // qint64 is one further from zero than the highest. So "-0x8000000000000000" is an
        // integer, while the same digits without the minus are not.
        std::uint64_t magnitude = 0;
        const auto [last, error] = std::from_chars(p + 2, end, magnitude, 16);
        if (error != std::errc{} || last != end)
            return {};
        constexpr auto limit = std::uint64_t(std::numeric_limits<qint64>::max());
        if (!negative)
            return magnitude <= limit ? integerNumber(qint64(magnitude)) : ParsedNumber{};
        if (magnitude <= limit)
            return integerNumber(-qint64(magnitude));
        // This magnitude does not fit in a qint64, so the minimum is returned directly instead of
        // being negated.
        return magnitude == limit + 1 ? integerNumber(std::numeric_limits<qint64>::min()) : ParsedNumber{};
    }

    const char *q = p;
    while (q < end && isDigit(*q))
        ++q;
    if (q == end) {
        // Only digits: a whole number, or text when it does not fit in 64 bits.
        qint64 value = 0;
        const auto [last, error] = std::from_chars(signedStart, end, value);
        return error == std::errc{} && last == end ? integerNumber(value) : ParsedNumber{};
    }

    // Digits on both sides of the point count together: "5." and ".5" pass, "." does not.
    qsizetype digits = q - p;
    if (*q == '.') {
        ++q;
        const char *fraction = q;
        while (q < end && isDigit(*q))
            ++q;
        digits += q - fraction;
    }
    if (digits == 0)
        return {};
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char *exponent = q;
        while (q < end && isDigit(*q))
            ++q;
        // An exponent needs a digit, so "1e" and "1e+" are rejected.
        if (q == exponent)
            return {};
    }
    if (q != end)
        return {};
    double value = 0.0;
    const auto [last, error] = std::from_chars(signedStart, end, value, std::chars_format::general);
    // A value outside the range of double, such as "1e999", ends in an error here and is not a
    // number.
    return error == std::errc{} && last == end ? realNumber(value) : ParsedNumber{};
}

int copyLiteral(const char *literal, char *buffer) {
    const auto length = std::strlen(literal);
    std::memcpy(buffer, literal, length);
    return int(length);
}

} // namespace

ParsedNumber parse(const char16_t *begin, const char16_t *end) {
    while (begin < end && isSpace(*begin))
        ++begin;
    while (end > begin && isSpace(end[-1]))
        --end;
    if (begin == end)
        return {};
    const char16_t first = *begin;
    // This must admit every first character that parseAscii() can accept; a new literal there
    // needs its first letter added here.
    const bool mayBeNumber = (first >= u'0' && first <= u'9') || first == u'-' || first == u'+' ||
                             first == u'.' || first == u'N' || first == u'I';
    if (!mayBeNumber)
        return {};

    const auto length = size_t(end - begin);
    char small[64];
    // Declared at function level because ascii may point into it until parseAscii() returns.
    std::string large;
    char *ascii = small;
    if (length > sizeof small) {
        large.resize(length);
        ascii = large.data();
    }
    for (size_t i = 0; i < length; ++i) {
        // Checked before narrowing, which would drop the high byte and turn U+0131 into the digit
        // 1.
        if (begin[i] >= 0x80)
            return {};
        ascii[i] = char(begin[i]);
    }
    return parseAscii(ascii, ascii + length);
}

int formatInteger(qint64 value, char *buffer) {
    return int(std::to_chars(buffer, buffer + maximumTextLength, value).ptr - buffer);
}

int formatReal(double value, char *buffer) {
    if (std::isnan(value))
        return copyLiteral("NaN", buffer);
    if (std::isinf(value))
        return copyLiteral(value > 0 ? "Infinity" : "-Infinity", buffer);
    // Negative zero also compares equal to 0.0, so its sign comes from the sign bit.
    if (value == 0.0)
        return copyLiteral(std::signbit(value) ? "-0.0" : "0.0", buffer);

    // Shortest round-trip digits in scientific form, e.g. "-1.5e-07"; then laid out again.
    char scientific[maximumTextLength];
    const char *end =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
    const char *p = scientific;
    char *out = buffer;
    if (*p == '-')
        *out++ = *p++;
    // The shortest round-trip form of a double has at most 17 digits.
    char digits[20];
    int digitCount = 0;
    while (*p != 'e') {
        if (*p != '.')
            digits[digitCount++] = *p;
        ++p;
    }
    ++p; // 'e'
    const bool negativeExponent = *p == '-';
    // Scientific form always has an exponent sign, and from_chars rejects a plus, so the sign is
    // stepped over and applied by hand.
    ++p; // sign
    int exponent = 0;
    std::from_chars(p, end, exponent);
    if (negativeExponent)
        exponent = -exponent;

    // Position of the decimal point relative to the first digit.
    const int point = exponent + 1;
    // Plain notation covers 1e-6 (point -5, "0.000001") up to 1e20 (point 21); 1e-7 and 1e21 take
    // the exponent form.
    if (point > -6 && point <= 21) {
        if (point <= 0) {
            *out++ = '0';
            *out++ = '.';
            // For 0.00015 the digits are 15 and point is -3, so three zeros follow "0.".
            for (int i = point; i < 0; ++i)
                *out++ = '0';
            std::memcpy(out, digits, size_t(digitCount));
            out += digitCount;
        } else if (point >= digitCount) {
            // For 1500 the digits are 15 and point is 4: two zeros fill up the whole part, and the
            // added ".0" keeps it a real.
            std::memcpy(out, digits, size_t(digitCount));
            out += digitCount;
            for (int i = digitCount; i < point; ++i)
                *out++ = '0';
            *out++ = '.';
            *out++ = '0';
        } else {
            // For 12.5 the digits are 125 and point is 2, giving "12", the point and "5".
            std::memcpy(out, digits, size_t(point));
            out += point;
            *out++ = '.';
            std::memcpy(out, digits + point, size_t(digitCount - point));
            out += digitCount - point;
        }
    } else {
        *out++ = digits[0];
        if (digitCount > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, size_t(digitCount - 1));
            out += digitCount - 1;
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        // Written anew without padding, so "1.5e-07" becomes "1.5e-7".
        out = std::to_chars(out, buffer + maximumTextLength, exponent < 0 ? -exponent : exponent).ptr;
    }
    return int(out - buffer);
}

} // namespace csvnumber
