#pragma once

#include "theme/scheme/tonal_palette.h"

#include <array>

namespace material {

enum class Brightness { Light, Dark };

// The colour roles of a Material Design 3 scheme (the classic `Scheme` set), as opaque ARGB.
struct ColorScheme {
    Brightness brightness = Brightness::Light;
    Argb primary = 0;
    Argb onPrimary = 0;
    Argb primaryContainer = 0;
    Argb onPrimaryContainer = 0;
    Argb secondary = 0;
    Argb onSecondary = 0;
    Argb secondaryContainer = 0;
    Argb onSecondaryContainer = 0;
    Argb tertiary = 0;
    Argb onTertiary = 0;
    Argb tertiaryContainer = 0;
    Argb onTertiaryContainer = 0;
    Argb error = 0;
    Argb onError = 0;
    Argb errorContainer = 0;
    Argb onErrorContainer = 0;
    Argb background = 0;
    Argb onBackground = 0;
    Argb surface = 0;
    Argb onSurface = 0;
    Argb surfaceVariant = 0;
    Argb onSurfaceVariant = 0;
    Argb outline = 0;
    Argb outlineVariant = 0;
    Argb shadow = 0;
    Argb scrim = 0;
    Argb inverseSurface = 0;
    Argb inverseOnSurface = 0;
    Argb inversePrimary = 0;

    [[nodiscard]] bool operator==(const ColorScheme &) const = default;

    // The standard schemes of a seed colour: tones of CorePalette::of(seed).
    [[nodiscard]] static ColorScheme light(Argb seed);
    [[nodiscard]] static ColorScheme dark(Argb seed);
    [[nodiscard]] static ColorScheme of(Brightness brightness, Argb seed);
    [[nodiscard]] static ColorScheme lightFromCorePalette(const CorePalette &core);
    [[nodiscard]] static ColorScheme darkFromCorePalette(const CorePalette &core);
};

// A role's name (as in the Material colour utilities) and where ColorScheme keeps it.
struct ColorRole {
    const char *name;
    Argb ColorScheme::*member;
};
// Every role of ColorScheme, in declaration order.
[[nodiscard]] const std::array<ColorRole, 29> &colorRoles();

} // namespace material
