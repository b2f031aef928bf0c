#pragma once

#include "core/result.h"

#include <QColor>
#include <QRgb>
#include <QString>
#include <QStringView>

// A colour built from a hexadecimal colour text, as the backend gives an offer's bar colours.
// Conversion: upper-case the text and remove every "#"; six digits get "FF" in front (fully
// opaque); the digits are then read as one hexadecimal number, whose low 32 bits are the colour
// as alpha, red, green, blue. So "#1a2b3c" and "1A2B3C" are FF1A2B3C, "80000000" is
// half-transparent black and "FFF" is 00000FFF (fully transparent).
class HexColor {
public:
    // The colour of `text`, or a Failure with code "format" when, after removing "#", the text
    // is empty, holds anything but 0-9 / A-F, or has more than 16 digits (a number beyond 64
    // bits). No colour is made then.
    [[nodiscard]] static Result<HexColor> fromText(QStringView text);

    constexpr explicit HexColor(QRgb argb)
        : m_argb(argb) {}

    [[nodiscard]] constexpr QRgb argb() const { return m_argb; }
    [[nodiscard]] QColor color() const { return QColor::fromRgba(m_argb); }
    operator QColor() const { return color(); }

    [[nodiscard]] constexpr bool operator==(const HexColor &) const = default;

private:
    QRgb m_argb;
};
