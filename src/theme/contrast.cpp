/*
 * Flattens text colours onto their surface and compares the luminance of the two, lighter over
 * darker.
 */
#include "theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace contrast {

QColor composite(const QColor &top, const QColor &under) {
    const double alpha = top.alphaF();
    auto mix = [alpha](double upper, double lower) { return upper * alpha + lower * (1.0 - alpha); };
    return QColor::fromRgbF(float(mix(top.redF(), under.redF())), float(mix(top.greenF(), under.greenF())),
                            float(mix(top.blueF(), under.blueF())));
}

double relativeLuminance(const QColor &color) {
    auto linear = [](double channel) {
        // Near black the sRGB curve is a straight line, above it a power.
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double ratio(const QColor &text, const QColor &surface) {
    const double a = relativeLuminance(composite(text, surface));
    const double b = relativeLuminance(surface);
    // Taking max and min makes the order of the two irrelevant: white on black and black on white
    // both give 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace contrast
