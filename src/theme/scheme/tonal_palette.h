#pragma once

#include "theme/scheme/hct.h"

#include <QHash>

namespace material {

// All tones (0 = black .. 100 = white) of one hue and chroma.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma);
    [[nodiscard]] static TonalPalette fromArgb(Argb argb);

    [[nodiscard]] double hue() const { return m_hue; }
    [[nodiscard]] double chroma() const { return m_chroma; }
    // The colour of the palette's hue and chroma at `tone`. In the yellow hue band, tone 99 is
    // the average of tones 98 and 100: solved directly it comes out a dull, greenish off-white.
    [[nodiscard]] Argb tone(int tone) const;

private:
    double m_hue = 0;
    double m_chroma = 0;
    mutable QHash<int, Argb> m_cache;
};

// The five key palettes and the error palette of a seed colour.
struct CorePalette {
    TonalPalette a1; // primary
    TonalPalette a2; // secondary
    TonalPalette a3; // tertiary
    TonalPalette n1; // neutral
    TonalPalette n2; // neutral variant
    TonalPalette error;

    // Fixed chromas: the primary at least 48 (the seed's chroma when higher), secondary 16,
    // tertiary 24 at the seed's hue + 60°, neutrals 4 and 8. This is what the standard schemes use.
    [[nodiscard]] static CorePalette of(Argb seed);
    // Chromas relative to the seed's, for schemes that must stay close to the seed (content).
    [[nodiscard]] static CorePalette contentOf(Argb seed);
};

} // namespace material
