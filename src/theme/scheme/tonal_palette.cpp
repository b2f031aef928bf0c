/*
 * Produces the tones of a hue and chroma on demand and derives a seed colour's six palettes. A
 * palette stores only its hue and chroma until tone() is called, which solves the colour through
 * Hct and caches it.
 */
#include "theme/scheme/tonal_palette.h"

#include <algorithm>
#include <cmath>

namespace material {
namespace {

// Averages each channel and rounds halves up: 254 and 255 give 255.
Argb average(Argb first, Argb second) {
    const auto mean = [](int a, int b) { return static_cast<int>(std::floor((a + b) / 2.0 + 0.5)); };
    return argbFromRgb(mean(redFromArgb(first), redFromArgb(second)),
                       mean(greenFromArgb(first), greenFromArgb(second)),
                       mean(blueFromArgb(first), blueFromArgb(second)));
}

// The error palette is the same for every seed: a red of hue 25 and chroma 84.
constexpr double kErrorHue = 25;
constexpr double kErrorChroma = 84;

} // namespace

TonalPalette::TonalPalette(double hue, double chroma)
    : m_hue(hue)
    , m_chroma(chroma) {}

TonalPalette TonalPalette::fromArgb(Argb argb) {
    const Hct hct = Hct::fromArgb(argb);
    return TonalPalette(hct.hue(), hct.chroma());
}

// Although const, this writes to m_cache, so threads sharing a palette must lock around it.
Argb TonalPalette::tone(int tone) const {
    if (const auto cached = m_cache.constFind(tone); cached != m_cache.cend())
        return *cached;
    // The recursion ends after one step, because tones 98 and 100 are solved directly; both are
    // cached on the way.
    const Argb argb = tone == 99 && Hct::isYellow(m_hue) ? average(this->tone(98), this->tone(100))
                                                         : Hct::from(m_hue, m_chroma, tone).toArgb();
    m_cache.insert(tone, argb);
    return argb;
}

CorePalette CorePalette::of(Argb seed) {
    const Hct hct = Hct::fromArgb(seed);
    const double hue = hct.hue();
    return CorePalette{
        TonalPalette(hue, std::max(48.0, hct.chroma())),
        TonalPalette(hue, 16),
        TonalPalette(hue + 60, 24),
        TonalPalette(hue, 4),
        TonalPalette(hue, 8),
        TonalPalette(kErrorHue, kErrorChroma),
    };
}

CorePalette CorePalette::contentOf(Argb seed) {
    const Hct hct = Hct::fromArgb(seed);
    const double hue = hct.hue();
    const double chroma = hct.chroma();
    // A seed of chroma 60 gives 60, 20, 30, 4 and 8, the neutrals being capped; chroma 36 gives
    // 36, 12, 18, 3 and 6.
    return CorePalette{
        TonalPalette(hue, chroma),
        TonalPalette(hue, chroma / 3),
        TonalPalette(hue + 60, chroma / 2),
        TonalPalette(hue, std::min(chroma / 12, 4.0)),
        TonalPalette(hue, std::min(chroma / 6, 8.0)),
        TonalPalette(kErrorHue, kErrorChroma),
    };
}

} // namespace material
