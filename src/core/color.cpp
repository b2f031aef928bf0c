/*
 * Turns colour text into a 32-bit value in one pass: normalise, check the length, then accumulate
 * digit by digit.
 */
#include "core/color.h"

Result<HexColor> HexColor::fromText(QStringView text) {
    QString digits = text.toString().toUpper();
    digits.remove(u'#');
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    // Both texts go into one arg() call, so a "%2" inside the quoted input is not taken for a
    // placeholder.
    const auto formatError = [&text](const char *why) {
        return Failure{
            QStringLiteral("\"%1\" is not a hexadecimal colour: %2.").arg(text.left(40), QLatin1String(why)),
            QStringLiteral("format")};
    };
    if (digits.isEmpty())
        return formatError("no digits");
    if (digits.size() > 16)
        return formatError("too many digits");
    quint64 value = 0;
    for (const QChar c : digits) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0)
            return formatError("only 0-9 and A-F are allowed");
        // Each digit shifts in four bits, so 16 digits just fill the 64: "123456789" gives
        // 0x123456789, kept as 0x23456789.
        value = value << 4 | quint64(digit);
    }
    return HexColor(QRgb(value & 0xFFFFFFFFu));
}
