/*
 * Turns a requested hue, chroma and tone into an sRGB colour, and measures those three values for
 * a given one. HctSolver::solveToArgb sends near-greys and extreme tones straight to
 * argbFromLstar, then tries findResultByJ, and falls back to bisectToLimit when that returns 0.
 * The fallback keeps hue and luminance but gives up the requested chroma. Hct passes the resulting
 * colour through its constructor, so its values belong to the 8-bit colour and can differ from the
 * request. The helpers work in linear RGB from 0 to 100 and in hues in radians.
 */
#include "theme/scheme/hct.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace material {
namespace {

constexpr double kPi = std::numbers::pi;

// Linear RGB to the CAM16 cone space with the standard conditions' illuminant discount and
// luminance factor folded in, and back.
constexpr Mat3 kScaledDiscountFromLinrgb{{
    {0.001200833568784504, 0.002389694492170889, 0.0002795742885861124},
    {0.0005891086651375999, 0.0029785502573438758, 0.0003270666104008398},
    {0.00010146692491640572, 0.0005364214359186694, 0.0032979401770712076},
}};
// Inverse of the matrix above: hueOf goes one way and findResultByJ the other, so the two must
// change together, and with the standard viewing conditions.
constexpr Mat3 kLinrgbFromScaledDiscount{{
    {1373.2198709594231, -1100.4251190754821, -7.278681089101213},
    {-271.815969077903, 559.6580465940733, -32.46047482791194},
    {1.9622899599665666, -57.173814538844006, 308.7233197812385},
}};
// The weights add up to 1, so linear white (100, 100, 100) has luminance 100.
constexpr Vec3 kYFromLinrgb{0.2126, 0.7152, 0.0722};

// Linear values at which an sRGB channel crosses from one 8-bit value to the next
// (the linear value of channel n + 0.5, for n = 0..254).
const std::array<double, 255> &criticalPlanes() {
    static const std::array<double, 255> planes = [] {
        std::array<double, 255> result{};
        for (int i = 0; i < 255; ++i)
            result[i] = linearized(i + 0.5);
        return result;
    }();
    return planes;
}

double sanitizeRadians(double angle) {
    // The added four turns keep fmod's argument from going negative for angles down to -8π: -π/2
    // becomes 7.5π, then 1.5π.
    return std::fmod(angle + kPi * 8, kPi * 2);
}

double chromaticAdaptation(double component) {
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted) {
    const double adaptedAbs = std::abs(adapted);
    // Solves the forward formula for af. The clamp keeps pow from getting a negative base, which
    // would give NaN, once the adapted value exceeds 400.
    const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// The CAM16 hue (radians) of a linear RGB colour.
double hueOf(const Vec3 &linrgb) {
    const Vec3 scaledDiscount = matrixMultiply(linrgb, kScaledDiscountFromLinrgb);
    const double rA = chromaticAdaptation(scaledDiscount[0]);
    const double gA = chromaticAdaptation(scaledDiscount[1]);
    const double bA = chromaticAdaptation(scaledDiscount[2]);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    // atan2 gives -π to π, so hues on either side of the seam compare correctly only through
    // areInCyclicOrder.
    return std::atan2(b, a);
}

bool areInCyclicOrder(double a, double b, double c) {
    // Measures both angles forward from a, so wrapping past zero works: for 350°, 10°, 30° it
    // compares 20° with 40° and is true. It is false whenever c equals a.
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

Vec3 lerpPoint(const Vec3 &source, double t, const Vec3 &target) {
    return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
            source[2] + (target[2] - source[2]) * t};
}

// The point between `source` and `target` whose `axis` coordinate is `coordinate`.
Vec3 setCoordinate(const Vec3 &source, double coordinate, const Vec3 &target, int axis) {
    // The two points must differ on this axis, or this divides by zero; bisectToLimit skips axes
    // where they are equal.
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return lerpPoint(source, t, target);
}

bool isBounded(double x) {
    return 0.0 <= x && x <= 100.0;
}

constexpr Vec3 kNoVertex{-1.0, -1.0, -1.0};

// The n-th (0..11) intersection of the plane of luminance y with an edge of the RGB cube, or
// kNoVertex when that edge does not reach the plane.
Vec3 nthVertex(double y, int n) {
    const auto [kR, kG, kB] = kYFromLinrgb;
    // Four edges run along each axis, and n picks the 0 or 100 of the other two coordinates. For n
    // = 5 and y = 50, b is 0 and r is 100, so g = (50 - 21.26) / 0.7152, about 40.2.
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    if (n < 4) {
        const double g = coordA;
        const double b = coordB;
        const double r = (y - g * kG - b * kB) / kR;
        return isBounded(r) ? Vec3{r, g, b} : kNoVertex;
    }
    if (n < 8) {
        const double b = coordA;
        const double r = coordB;
        const double g = (y - r * kR - b * kB) / kG;
        return isBounded(g) ? Vec3{r, g, b} : kNoVertex;
    }
    const double r = coordA;
    const double g = coordB;
    const double b = (y - r * kR - g * kG) / kB;
    return isBounded(b) ? Vec3{r, g, b} : kNoVertex;
}

// The edge of the luminance-y polygon on the cube's surface that the target hue crosses.
std::array<Vec3, 2> bisectToSegment(double y, double targetHue) {
    Vec3 left = kNoVertex;
    Vec3 right = left;
    double leftHue = 0.0;
    double rightHue = 0.0;
    bool initialized = false;
    bool uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = nthVertex(y, n);
        if (mid[0] < 0)
            continue;
        const double midHue = hueOf(mid);
        if (!initialized) {
            left = mid;
            right = mid;
            leftHue = midHue;
            rightHue = midHue;
            initialized = true;
            continue;
        }
        // While left and right are still the same vertex, the cyclic test is false for every hue,
        // so uncut lets the second vertex through to make the first cut. After that, only vertices
        // inside the arc from left to right can narrow it, and the arc keeps the target hue.
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

Vec3 midpoint(const Vec3 &a, const Vec3 &b) {
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

int criticalPlaneBelow(double x) {
    // Plane n lies between channel values n and n + 1, so a channel of 0 gives -1, one before the
    // table's first entry.
    return static_cast<int>(std::floor(x - 0.5));
}
int criticalPlaneAbove(double x) {
    return static_cast<int>(std::ceil(x - 0.5));
}

// The most chromatic sRGB colour of luminance y and the target hue: narrows the crossing edge
// down to neighbouring 8-bit values along each axis.
Vec3 bisectToLimit(double y, double targetHue) {
    const auto [segmentLeft, segmentRight] = bisectToSegment(y, targetHue);
    Vec3 left = segmentLeft;
    Vec3 right = segmentRight;
    double leftHue = hueOf(left);
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int lPlane = -1;
        int rPlane = 255;
        // The rounding goes outwards from the segment, so the planes enclose both ends whichever
        // way the channel runs.
        if (left[axis] < right[axis]) {
            lPlane = criticalPlaneBelow(trueDelinearized(left[axis]));
            rPlane = criticalPlaneAbove(trueDelinearized(right[axis]));
        } else {
            lPlane = criticalPlaneAbove(trueDelinearized(left[axis]));
            rPlane = criticalPlaneBelow(trueDelinearized(right[axis]));
        }
        // The widest span, -1 to 255, is 256 planes, and eight halvings bring it to 1. A midpoint
        // is taken only when the gap exceeds 1, so mPlane stays within 0 to 254.
        for (int i = 0; i < 8; ++i) {
            if (std::abs(rPlane - lPlane) <= 1)
                break;
            const int mPlane = static_cast<int>(std::floor((lPlane + rPlane) / 2.0));
            const double midPlaneCoordinate = criticalPlanes()[mPlane];
            const Vec3 mid = setCoordinate(left, midPlaneCoordinate, right, axis);
            const double midHue = hueOf(mid);
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    return midpoint(left, right);
}

// Newton's method on J for the requested hue, chroma and luminance. 0 when the colour lies
// outside sRGB (or the iteration does not settle), so the caller falls back to bisection.
Argb findResultByJ(double hueRadians, double chroma, double y) {
    const ViewingConditions &vc = ViewingConditions::standard();
    // First guess for J from luminance alone: y = 25 starts at 55.
    double j = std::sqrt(y) * 11.0;
    const double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        // Zero J or chroma is handled apart, since J is a divisor here.
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        // These three rows undo the a and b formulas of hueOf, with p2 = 2 rA + gA + bA / 20 as
        // the third equation.
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 scaled{inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                          inverseChromaticAdaptation(bA)};
        const Vec3 linrgb = matrixMultiply(scaled, kLinrgbFromScaledDiscount);
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return 0;
        const double fnj =
            kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        // fnj divides the Newton step below, so it must be positive.
        if (fnj <= 0)
            return 0;
        // The fifth round takes its result even if the luminance is still outside the tolerance.
        // The 100.01 limit leaves slack for rounding at full channels.
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return 0;
            return argbFromLinrgb(linrgb);
        }
        // Luminance grows roughly with the square of J.
        j = j - (fnj - y) * j / (2 * fnj);
    }
    return 0;
}

} // namespace

Argb HctSolver::solveToArgb(double hueDegrees, double chroma, double lstar) {
    // Hue has no visible effect here, and the bisection needs a luminance strictly between black
    // and white.
    if (chroma < 0.0001 || lstar < 0.0001 || lstar > 99.9999)
        return argbFromLstar(lstar);
    hueDegrees = sanitizeDegrees(hueDegrees);
    const double hueRadians = hueDegrees / 180 * kPi;
    const double y = yFromLstar(lstar);
    if (const Argb exact = findResultByJ(hueRadians, chroma, y); exact != 0)
        return exact;
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

Hct::Hct(Argb argb)
    : m_argb(argb) {
    // Measured from the colour itself, so a chroma that sRGB cannot reach reads back lower than
    // requested.
    const Cam16 cam = Cam16::fromArgb(argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromArgb(argb);
}

Hct Hct::from(double hue, double chroma, double tone) {
    return Hct(HctSolver::solveToArgb(hue, chroma, tone));
}

Hct Hct::fromArgb(Argb argb) {
    return Hct(argb);
}

} // namespace material
