#include "statement/csv_number.h"

#include <QChar>
#include <QStringView>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace csvnumber {

namespace {

inline bool isSpace(char16_t c) {
    if (c > u' ' && c < 0x80) [[likely]]
        return false;
    if (c < 0x80)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    return QChar::isSpace(char32_t(c));
}

template<class Char> bool isDigit(Char c) {
    return c >= Char('0') && c <= Char('9');
}

ParsedNumber integerNumber(qint64 value) {
    return {NumberKind::Integer, std::bit_cast<quint64>(value)};
}
ParsedNumber realNumber(double value) {
    return {NumberKind::Real, std::bit_cast<quint64>(value)};
}

// Hexadecimal, exponents and long literals. [begin, end) is trimmed, non-empty ASCII.
ParsedNumber parseAscii(const char *begin, const char *end) {
    const char *p = begin;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (p == end)
        return {};
    // from_chars takes a leading minus but no plus sign.
    const char *signedStart = negative ? p - 1 : p;

    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        std::uint64_t magnitude = 0;
        const auto [last, error] = std::from_chars(p + 2, end, magnitude, 16);
        if (error != std::errc{} || last != end)
            return {};
        constexpr auto limit = std::uint64_t(std::numeric_limits<qint64>::max());
        if (!negative)
            return magnitude <= limit ? integerNumber(qint64(magnitude)) : ParsedNumber{};
        if (magnitude <= limit)
            return integerNumber(-qint64(magnitude));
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
        if (q == exponent)
            return {};
    }
    if (q != end)
        return {};
    double value = 0.0;
    const auto [last, error] = std::from_chars(signedStart, end, value, std::chars_format::general);
    return error == std::errc{} && last == end ? realNumber(value) : ParsedNumber{};
}

// Exactly representable powers of ten.
constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case without a copy: digits, an optional point and digits, no exponent, at most 18 digits.
// A real whose digits fit in 53 bits and has at most 22 fractional digits is one division of two exactly
// representable numbers, hence correctly rounded. Returns false when the slow path must decide.
bool parseSimpleDecimal(const char16_t *p, const char16_t *end, bool negative, ParsedNumber &result) {
    quint64 mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    const char16_t *q = p;
    for (; q < end && isDigit(*q); ++q) {
        if (++digits > 18)
            return false;
        mantissa = mantissa * 10 + quint64(*q - u'0');
    }
    if (q == end) {
        result = integerNumber(negative ? -qint64(mantissa) : qint64(mantissa));
        return true;
    }
    if (*q == u'.') {
        for (++q; q < end && isDigit(*q); ++q) {
            if (++digits > 18)
                return false;
            mantissa = mantissa * 10 + quint64(*q - u'0');
            ++fractionDigits;
        }
    }
    if (q != end)
        return *q != u'e' && *q != u'E'; // not a number, unless an exponent follows
    if (digits == 0 || mantissa > (quint64(1) << 53))
        return digits == 0;
    const double magnitude = double(mantissa) / powersOfTen[fractionDigits];
    result = realNumber(negative ? -magnitude : magnitude);
    return true;
}

// Amounts and the like: a value in [1e-6, 2^51) that is m / 10^k for a whole m and at most 8 fractional
// digits k. With k the smallest that reads back exactly and m * 10^-k below 2^51, m is unique: the gap
// between neighbouring doubles is under half of 10^-k, so no other k-digit decimal reads back as the
// value, and this is the shortest round-trip form. Writes it positionally and returns its length, or 0
// when the general path must format the value.
int formatShortDecimal(double value, char *buffer) {
    const double magnitude = std::fabs(value);
    constexpr double limit = 2251799813685248.0; // 2^51
    if (!(magnitude >= 1e-6))
        return 0;
    for (int k = 0; k <= 8; ++k) {
        const double scaled = magnitude * powersOfTen[k];
        if (scaled >= limit)
            return 0;
        const double whole = std::nearbyint(scaled);
        // A true m lies within a few units in the last place of `scaled`; skip the division otherwise.
        if (std::fabs(scaled - whole) > scaled * 0x1p-50 || whole / powersOfTen[k] != magnitude)
            continue;
        auto digits = quint64(whole);
        const auto scale = quint64(powersOfTen[k]);
        char *out = buffer;
        if (value < 0)
            *out++ = '-';
        out = std::to_chars(out, out + maximumTextLength, digits / scale).ptr;
        *out++ = '.';
        if (k == 0) {
            *out++ = '0';
        } else {
            quint64 fraction = digits % scale;
            for (int i = k - 1; i >= 0; --i) {
                out[i] = char('0' + fraction % 10);
                fraction /= 10;
            }
            out += k;
        }
        return int(out - buffer);
    }
    return 0;
}

// Digits before the point of a positional form of `magnitude` (below 2^51): "0.5" has 1.
int integerDigits(double magnitude) {
    int digits = 1;
    while (digits < 16 && magnitude >= powersOfTen[digits])
        ++digits;
    return digits;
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
    const char16_t *p = begin;
    const bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    if (p == end)
        return {};
    if (isDigit(*p) || *p == u'.') {
        const bool hexadecimal = *p == u'0' && end - p > 1 && (p[1] == u'x' || p[1] == u'X');
        if (!hexadecimal) {
            ParsedNumber simple;
            if (parseSimpleDecimal(p, end, negative, simple))
                return simple;
        }
    } else {
        const QStringView rest(p, end);
        if (rest == u"Infinity")
            return realNumber(negative ? -std::numeric_limits<double>::infinity()
                                       : std::numeric_limits<double>::infinity());
        if (rest == u"NaN" && p == begin)
            return realNumber(std::numeric_limits<double>::quiet_NaN());
        return {};
    }

    // Hexadecimal, exponents and long literals: checked on an ASCII copy.
    const auto length = size_t(end - begin);
    char small[64];
    std::string large;
    char *ascii = small;
    if (length > sizeof small) {
        large.resize(length);
        ascii = large.data();
    }
    for (size_t i = 0; i < length; ++i) {
        if (begin[i] >= 0x80)
            return {};
        ascii[i] = char(begin[i]);
    }
    return parseAscii(ascii, ascii + length);
}

int formatInteger(qint64 value, char *buffer) {
    return int(std::to_chars(buffer, buffer + maximumTextLength, value).ptr - buffer);
}

bool hasAtMostFractionalDigits(double value, int digits) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-6) || digits < 0 || digits > 8)
        return false;
    const double scaled = magnitude * powersOfTen[digits];
    // As formatShortDecimal: a k-digit decimal that reads back as the value is found at some k up to
    // `digits`, so the written form has no more fractional digits than that.
    return scaled < 2251799813685248.0 && std::nearbyint(scaled) / powersOfTen[digits] == magnitude;
}

int realTextLengthAbove(double value, int limit) {
    const double magnitude = std::fabs(value);
    // From 1 on, the form has at most 17 digits (the most a round trip needs), the point and a sign.
    if (magnitude >= 1 && magnitude < 1e15 && int(value < 0) + 18 <= limit)
        return limit;
    if (magnitude >= 1e-6 && magnitude < 1e15) {
        // Sign, whole digits and the point; the rest is fractional digits, at least one.
        const int room = limit - int(value < 0) - integerDigits(magnitude) - 1;
        if (room >= 1 && hasAtMostFractionalDigits(value, std::min(room, 8)))
            return limit;
    }
    char buffer[maximumTextLength];
    return formatReal(value, buffer);
}

int formatReal(double value, char *buffer) {
    if (std::isnan(value))
        return copyLiteral("NaN", buffer);
    if (std::isinf(value))
        return copyLiteral(value > 0 ? "Infinity" : "-Infinity", buffer);
    if (value == 0.0)
        return copyLiteral(std::signbit(value) ? "-0.0" : "0.0", buffer);
    if (const int length = formatShortDecimal(value, buffer))
        return length;

    // Shortest round-trip digits in scientific form, e.g. "-1.5e-07"; then laid out again.
    char scientific[maximumTextLength];
    const char *end =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
    const char *p = scientific;
    char *out = buffer;
    if (*p == '-')
        *out++ = *p++;
    char digits[20];
    int digitCount = 0;
    while (*p != 'e') {
        if (*p != '.')
            digits[digitCount++] = *p;
        ++p;
    }
    ++p; // 'e'
    const bool negativeExponent = *p == '-';
    ++p; // sign
    int exponent = 0;
    std::from_chars(p, end, exponent);
    if (negativeExponent)
        exponent = -exponent;

    // Position of the decimal point relative to the first digit.
    const int point = exponent + 1;
    if (point > -6 && point <= 21) {
        if (point <= 0) {
            *out++ = '0';
            *out++ = '.';
            for (int i = point; i < 0; ++i)
                *out++ = '0';
            std::memcpy(out, digits, size_t(digitCount));
            out += digitCount;
        } else if (point >= digitCount) {
            std::memcpy(out, digits, size_t(digitCount));
            out += digitCount;
            for (int i = digitCount; i < point; ++i)
                *out++ = '0';
            *out++ = '.';
            *out++ = '0';
        } else {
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
        out = std::to_chars(out, buffer + maximumTextLength, exponent < 0 ? -exponent : exponent).ptr;
    }
    return int(out - buffer);
}

} // namespace csvnumber
