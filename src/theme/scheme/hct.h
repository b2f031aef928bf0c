#pragma once

#include "theme/scheme/cam16.h"

namespace material {

// HCT: CAM16 hue and chroma with L* as tone. Tone matches perceived lightness and contrast, so a
// hue and chroma can be kept while the tone changes.
class Hct {
public:
    // The sRGB colour closest to the request: the exact hue and tone, with the chroma lowered
    // when sRGB has no colour that chromatic at that hue and tone.
    [[nodiscard]] static Hct from(double hue, double chroma, double tone);
    [[nodiscard]] static Hct fromArgb(Argb argb);

    [[nodiscard]] double hue() const { return m_hue; }
    [[nodiscard]] double chroma() const { return m_chroma; }
    [[nodiscard]] double tone() const { return m_tone; }
    [[nodiscard]] Argb toArgb() const { return m_argb; }

    // Hue bands in which the tonal palettes treat colours specially.
    [[nodiscard]] static bool isYellow(double hue) { return hue >= 105 && hue < 125; }

private:
    explicit Hct(Argb argb);

    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
    Argb m_argb = 0;
};

// Finds the sRGB colour for an HCT request.
namespace HctSolver {
[[nodiscard]] Argb solveToArgb(double hueDegrees, double chroma, double lstar);
} // namespace HctSolver

} // namespace material
