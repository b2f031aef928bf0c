/*
 * Converts colours between 8-bit sRGB, linear RGB, XYZ and L*, and derives their CAM16 appearance.
 * An ARGB value is linearised per channel, taken to XYZ by matrix, and from there either reduced
 * to L* through its Y component or passed with a set of viewing conditions to Cam16::fromXyz.
 * Linear RGB and XYZ are on a scale where white has Y = 100, and the constants rely on that. The
 * viewing conditions hold everything that does not depend on the colour, so the standard set is
 * computed once and shared.
 */
#include "theme/scheme/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace material {
namespace {

// sRGB primaries to XYZ (D65) and back.
constexpr Mat3 kSrgbToXyz{{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};
// The inverse of kSrgbToXyz; changing one without the other would stop colours from surviving a
// round trip.
constexpr Mat3 kXyzToSrgb{{
    {3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335},
}};
// XYZ to the CAM16 cone space (M16).
constexpr Mat3 kXyzToCam16Rgb{{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

// Below this value the cube root gives way to a straight line. The two constants multiply to 216 /
// 27 = 8, so both branches of labF meet at (8 + 16) / 116 = 6/29 without a jump.
constexpr double kLabEpsilon = 216.0 / 24389.0;
constexpr double kLabKappa = 24389.0 / 27.0;

double labF(double t) {
    return t > kLabEpsilon ? std::pow(t, 1.0 / 3.0) : (kLabKappa * t + 16) / 116;
}

double labInvf(double ft) {
    const double ft3 = ft * ft * ft;
    // The cube is compared, not `ft`, so the switch falls at the same point as in labF.
    return ft3 > kLabEpsilon ? ft3 : (116 * ft - 16) / kLabKappa;
}

double lerp(double start, double stop, double amount) {
    return (1.0 - amount) * start + amount * stop;
}

// Rounds halves up, as the reference implementation does.
int roundHalfUp(double x) {
    return static_cast<int>(std::floor(x + 0.5));
}

} // namespace

double sanitizeDegrees(double degrees) {
    // fmod keeps the sign of its input: -30 stays -30 and becomes 330 below, while 725 becomes 5.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double signum(double x) {
    return x < 0 ? -1.0 : (x == 0 ? 0.0 : 1.0);
}

// The vector is applied as a column: each result is its dot product with one row of the matrix.
// Matrices must therefore be written row by row, as those above are.
Vec3 matrixMultiply(const Vec3 &row, const Mat3 &m) {
    return {row[0] * m[0][0] + row[1] * m[0][1] + row[2] * m[0][2],
            row[0] * m[1][0] + row[1] * m[1][1] + row[2] * m[1][2],
            row[0] * m[2][0] + row[1] * m[2][1] + row[2] * m[2][2]};
}

double linearized(double rgbComponent) {
    const double normalized = rgbComponent / 255.0;
    // Channels 0 to 10 take the linear branch, since 10 / 255 is about 0.039; 11 is the first to
    // use the power.
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

// Does not clamp, so a colour outside sRGB gives values below 0 or above 255. Negative input takes
// the linear branch and never reaches the power, which would return NaN.
double trueDelinearized(double rgbComponent) {
    const double normalized = rgbComponent / 100.0;
    const double value =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return value * 255.0;
}

int delinearized(double rgbComponent) {
    // Clamping works per channel, so an out-of-range colour is cut to the sRGB limits and may
    // shift in hue.
    return std::clamp(roundHalfUp(trueDelinearized(rgbComponent)), 0, 255);
}

Argb argbFromLinrgb(const Vec3 &linrgb) {
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Argb argbFromXyz(double x, double y, double z) {
    return argbFromLinrgb(matrixMultiply({x, y, z}, kXyzToSrgb));
}

Vec3 xyzFromArgb(Argb argb) {
    const Vec3 linear{linearized(redFromArgb(argb)), linearized(greenFromArgb(argb)),
                      linearized(blueFromArgb(argb))};
    return matrixMultiply(linear, kSrgbToXyz);
}

double yFromLstar(double lstar) {
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

double lstarFromY(double y) {
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarFromArgb(Argb argb) {
    return 116.0 * labF(xyzFromArgb(argb)[1] / 100.0) - 16.0;
}

Argb argbFromLstar(double lstar) {
    // A grey has three equal channels, so its luminance alone fixes them: L* 50 gives Y of about
    // 18.4 and a channel of 119.
    const int component = delinearized(yFromLstar(lstar));
    return argbFromRgb(component, component, component);
}

const Vec3 &whitePointD65() {
    static const Vec3 white{95.047, 100.0, 108.883};
    return white;
}

// Works out the terms that depend only on the surroundings. `backgroundLstar` must be above 0,
// because n would otherwise be 0 and nbb infinite.
ViewingConditions ViewingConditions::make(const Vec3 &whitePoint, double adaptingLuminance,
                                          double backgroundLstar, double surround,
                                          bool discountingIlluminant) {
    const Vec3 rgbW = matrixMultiply(whitePoint, kXyzToCam16Rgb);
    // Surround 0, 1 and 2 give f = 0.8, 0.9 and 1.0, and c = 0.525, 0.59 and 0.69, with straight
    // lines between.
    const double f = 0.8 + surround / 10.0;
    const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    double d =
        discountingIlluminant ? 1.0 : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    ViewingConditions vc;
    vc.nc = f;
    vc.c = c;
    // d is the degree of adaptation: at 1 the gains bring the white point to 100 in each cone
    // channel, at 0 they are 1 and change nothing.
    for (int i = 0; i < 3; ++i)
        vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    vc.fLRoot = std::pow(vc.fl, 0.25);
    vc.n = yFromLstar(backgroundLstar) / whitePoint[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;
    Vec3 rgbA{};
    for (int i = 0; i < 3; ++i) {
        const double factor = std::pow((vc.fl * vc.rgbD[i] * rgbW[i]) / 100.0, 0.42);
        rgbA[i] = (400.0 * factor) / (factor + 27.13);
    }
    // The weights match p2 in fromXyz, which makes the white point itself come out at J = 100.
    // Change both together.
    vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
    return vc;
}

const ViewingConditions &ViewingConditions::standard() {
    static const ViewingConditions vc =
        make(whitePointD65(), (200.0 / std::numbers::pi) * yFromLstar(50.0) / 100.0, 50.0, 2.0, false);
    return vc;
}

Cam16 Cam16::fromArgb(Argb argb) {
    return fromXyz(xyzFromArgb(argb), ViewingConditions::standard());
}

Cam16 Cam16::fromXyz(const Vec3 &xyz, const ViewingConditions &vc) {
    constexpr double pi = std::numbers::pi;
    const Vec3 rgbC = matrixMultiply(xyz, kXyzToCam16Rgb);
    // Discount the illuminant, then chromatic adaptation.
    Vec3 rgbA{};
    for (int i = 0; i < 3; ++i) {
        const double discounted = vc.rgbD[i] * rgbC[i];
        const double af = std::pow((vc.fl * std::abs(discounted)) / 100.0, 0.42);
        // The power is taken of the absolute value and the sign put back, since a negative base
        // with a fractional exponent gives NaN.
        rgbA[i] = (signum(discounted) * 400.0 * af) / (af + 27.13);
    }
    const auto [rA, gA, bA] = rgbA;
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0; // redness-greenness
    const double b = (rA + gA - 2.0 * bA) / 9.0;           // yellowness-blueness
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

    const double hue = sanitizeDegrees((std::atan2(b, a) * 180.0) / pi);
    const double hueRadians = (hue * pi) / 180.0;

    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double q = (4.0 / vc.c) * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.fLRoot;
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos((huePrime * pi) / 180.0 + 2.0) + 3.8);
    const double p1 = (50000.0 / 13.0) * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, where u is 0.
    const double t = (p1 * std::sqrt(a * a + b * b)) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double c = alpha * std::sqrt(j / 100.0);
    const double m = c * vc.fLRoot;
    const double s = 50.0 * std::sqrt((alpha * vc.c) / (vc.aw + 4.0));
    // Stretches the darker half of the scale while keeping its ends: J = 50 becomes about 63, and
    // 0 and 100 stay put.
    const double jstar = ((1.0 + 100.0 * 0.007) * j) / (1.0 + 0.007 * j);
    const double mstar = (1.0 / 0.0228) * std::log(1.0 + 0.0228 * m);
    // Values are matched to the fields by position, so this order must follow the declaration of
    // Cam16.
    return Cam16{hue, c, j, q, m, s, jstar, mstar * std::cos(hueRadians), mstar * std::sin(hueRadians)};
}

} // namespace material
