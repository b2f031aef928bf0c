#pragma once

#include <QColor>

// The rule every text colour of the theme keeps (WCAG 2 contrast): body text reaches 4.5:1 against
// the surface it is drawn on, large text (24 px, or 18.67 px bold) 3:1. Colours are sRGB; a
// translucent colour counts as what it shows once laid over the colour under it.
namespace contrast {

inline constexpr double kBodyText = 4.5;
inline constexpr double kLargeText = 3.0;

// `top` laid over the opaque `under`, as the screen shows it.
[[nodiscard]] QColor composite(const QColor &top, const QColor &under);
// WCAG relative luminance of an opaque colour, 0 (black) to 1 (white).
[[nodiscard]] double relativeLuminance(const QColor &color);
// (L1 + 0.05) / (L2 + 0.05) of the text, laid over the opaque surface, and the surface: 1 to 21.
[[nodiscard]] double ratio(const QColor &text, const QColor &surface);

} // namespace contrast
