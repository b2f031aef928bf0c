#pragma once

#include <QtGlobal>

#include <array>

// Colour science behind the Material Design 3 colour system: sRGB and L*a*b* helpers, the CAM16
// colour appearance model and its viewing conditions. Colours are 32-bit ARGB values.
namespace material {

using Argb = quint32;
using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

[[nodiscard]] constexpr Argb argbFromRgb(int red, int green, int blue) {
    return 0xff000000u | (Argb(red & 0xff) << 16) | (Argb(green & 0xff) << 8) | Argb(blue & 0xff);
}
[[nodiscard]] constexpr int redFromArgb(Argb argb) {
    return int((argb >> 16) & 0xff);
}
[[nodiscard]] constexpr int greenFromArgb(Argb argb) {
    return int((argb >> 8) & 0xff);
}
[[nodiscard]] constexpr int blueFromArgb(Argb argb) {
    return int(argb & 0xff);
}

[[nodiscard]] double sanitizeDegrees(double degrees); // into [0, 360)
[[nodiscard]] double signum(double x);                // -1, 0 or 1
[[nodiscard]] Vec3 matrixMultiply(const Vec3 &row, const Mat3 &matrix);

// An sRGB channel (0..255) to linear RGB in [0, 100], and back: exactly, or rounded and
// clamped to an 8-bit value.
[[nodiscard]] double linearized(double rgbComponent);
[[nodiscard]] double trueDelinearized(double rgbComponent);
[[nodiscard]] int delinearized(double rgbComponent);
[[nodiscard]] Argb argbFromLinrgb(const Vec3 &linrgb);
[[nodiscard]] Argb argbFromXyz(double x, double y, double z);
[[nodiscard]] Vec3 xyzFromArgb(Argb argb);

// L* (perceptual lightness, 0..100) and relative luminance Y (0..100).
[[nodiscard]] double yFromLstar(double lstar);
[[nodiscard]] double lstarFromY(double y);
[[nodiscard]] double lstarFromArgb(Argb argb);
// The grey of the given L*.
[[nodiscard]] Argb argbFromLstar(double lstar);

[[nodiscard]] const Vec3 &whitePointD65();

// The environment a colour is seen in. `standard()` is sRGB's: D65 white, an adapting luminance
// of 200/π · Y(L*50) / 100 lux, a mid-grey background (L* 50), average surround, illuminant not
// discounted. Every HCT computation uses the standard conditions.
struct ViewingConditions {
    double n = 0;
    double aw = 0;
    double nbb = 0;
    double ncb = 0;
    double c = 0;
    double nc = 0;
    Vec3 rgbD{};
    double fl = 0;
    double fLRoot = 0;
    double z = 0;

    [[nodiscard]] static ViewingConditions make(const Vec3 &whitePoint, double adaptingLuminance,
                                                double backgroundLstar, double surround,
                                                bool discountingIlluminant);
    [[nodiscard]] static const ViewingConditions &standard();
};

// A colour in CAM16: hue (degrees), chroma, lightness J, brightness Q, colourfulness M,
// saturation s, and the CAM16-UCS coordinates J*, a*, b*.
struct Cam16 {
    double hue = 0;
    double chroma = 0;
    double j = 0;
    double q = 0;
    double m = 0;
    double s = 0;
    double jstar = 0;
    double astar = 0;
    double bstar = 0;

    // The appearance of an sRGB colour under the standard viewing conditions.
    [[nodiscard]] static Cam16 fromArgb(Argb argb);
    [[nodiscard]] static Cam16 fromXyz(const Vec3 &xyz, const ViewingConditions &vc);
};

} // namespace material
