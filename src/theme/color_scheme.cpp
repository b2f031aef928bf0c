/*
 * Builds light and dark colour schemes by picking fixed tones from the palettes of a core palette,
 * and lists the roles by name. A seed colour is first turned into a CorePalette; the two
 * FromCorePalette methods then do the actual mapping and can also be given a palette directly.
 * Tones run from 0, black, to 100, white, so a role and its "on" counterpart take tones far apart
 * to stay readable.
 */
#include "theme/color_scheme.h"

namespace material {

ColorScheme ColorScheme::light(Argb seed) {
    return lightFromCorePalette(CorePalette::of(seed));
}

ColorScheme ColorScheme::dark(Argb seed) {
    return darkFromCorePalette(CorePalette::of(seed));
}

ColorScheme ColorScheme::of(Brightness brightness, Argb seed) {
    return brightness == Brightness::Dark ? dark(seed) : light(seed);
}

// Each accent and the error palette follow one pattern: 40 for the colour, 100 for content on it,
// 90 for its container and 10 for content on that.
ColorScheme ColorScheme::lightFromCorePalette(const CorePalette &core) {
    // The colour fields start at 0, which is fully transparent in ARGB, so a role not assigned
    // below would stay invisible without any error.
    ColorScheme s;
    s.brightness = Brightness::Light;
    s.primary = core.a1.tone(40);
    s.onPrimary = core.a1.tone(100);
    s.primaryContainer = core.a1.tone(90);
    s.onPrimaryContainer = core.a1.tone(10);
    s.secondary = core.a2.tone(40);
    s.onSecondary = core.a2.tone(100);
    s.secondaryContainer = core.a2.tone(90);
    s.onSecondaryContainer = core.a2.tone(10);
    s.tertiary = core.a3.tone(40);
    s.onTertiary = core.a3.tone(100);
    s.tertiaryContainer = core.a3.tone(90);
    s.onTertiaryContainer = core.a3.tone(10);
    s.error = core.error.tone(40);
    s.onError = core.error.tone(100);
    s.errorContainer = core.error.tone(90);
    s.onErrorContainer = core.error.tone(10);
    s.background = core.n1.tone(99);
    s.onBackground = core.n1.tone(10);
    s.surface = core.n1.tone(99);
    s.onSurface = core.n1.tone(10);
    s.surfaceVariant = core.n2.tone(90);
    s.onSurfaceVariant = core.n2.tone(30);
    s.outline = core.n2.tone(50);
    s.outlineVariant = core.n2.tone(80);
    s.shadow = core.n1.tone(0);
    s.scrim = core.n1.tone(0);
    s.inverseSurface = core.n1.tone(20);
    s.inverseOnSurface = core.n1.tone(95);
    // The inverse roles borrow from the opposite brightness: 80 is the dark scheme's primary tone,
    // and the dark scheme uses 40 here in return.
    s.inversePrimary = core.a1.tone(80);
    return s;
}

// The pattern here is 80, 20, 30 and 90, so colours are light and their containers dark. The error
// container's content is the one exception.
ColorScheme ColorScheme::darkFromCorePalette(const CorePalette &core) {
    ColorScheme s;
    s.brightness = Brightness::Dark;
    s.primary = core.a1.tone(80);
    s.onPrimary = core.a1.tone(20);
    s.primaryContainer = core.a1.tone(30);
    s.onPrimaryContainer = core.a1.tone(90);
    s.secondary = core.a2.tone(80);
    s.onSecondary = core.a2.tone(20);
    s.secondaryContainer = core.a2.tone(30);
    s.onSecondaryContainer = core.a2.tone(90);
    s.tertiary = core.a3.tone(80);
    s.onTertiary = core.a3.tone(20);
    s.tertiaryContainer = core.a3.tone(30);
    s.onTertiaryContainer = core.a3.tone(90);
    s.error = core.error.tone(80);
    s.onError = core.error.tone(20);
    s.errorContainer = core.error.tone(30);
    // Tone 80 (not 90) is what the reference dark scheme uses; kept so both stay identical.
    s.onErrorContainer = core.error.tone(80);
    s.background = core.n1.tone(10);
    s.onBackground = core.n1.tone(90);
    s.surface = core.n1.tone(10);
    s.onSurface = core.n1.tone(90);
    s.surfaceVariant = core.n2.tone(30);
    s.onSurfaceVariant = core.n2.tone(80);
    s.outline = core.n2.tone(60);
    s.outlineVariant = core.n2.tone(30);
    s.shadow = core.n1.tone(0);
    s.scrim = core.n1.tone(0);
    s.inverseSurface = core.n1.tone(90);
    s.inverseOnSurface = core.n1.tone(20);
    s.inversePrimary = core.a1.tone(40);
    return s;
}

// Lets callers walk the roles in a loop and read each with scheme.*role.member. brightness is not
// listed, as it is no Argb.
const std::array<ColorRole, 29> &colorRoles() {
    using S = ColorScheme;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A new role needs an entry here and a larger size in both declarations; with too few
    // entries the code still compiles, but the last ones hold a null name and member.
    static const std::array<ColorRole, 29> roles{{
        {"primary", &S::primary},
        {"onPrimary", &S::onPrimary},
        {"primaryContainer", &S::primaryContainer},
        {"onPrimaryContainer", &S::onPrimaryContainer},
        {"secondary", &S::secondary},
        {"onSecondary", &S::onSecondary},
        {"secondaryContainer", &S::secondaryContainer},
        {"onSecondaryContainer", &S::onSecondaryContainer},
        {"tertiary", &S::tertiary},
        {"onTertiary", &S::onTertiary},
        {"tertiaryContainer", &S::tertiaryContainer},
        {"onTertiaryContainer", &S::onTertiaryContainer},
        {"error", &S::error},
        {"onError", &S::onError},
        {"errorContainer", &S::errorContainer},
        {"onErrorContainer", &S::onErrorContainer},
        {"background", &S::background},
        {"onBackground", &S::onBackground},
        {"surface", &S::surface},
        {"onSurface", &S::onSurface},
        {"surfaceVariant", &S::surfaceVariant},
        {"onSurfaceVariant", &S::onSurfaceVariant},
        {"outline", &S::outline},
        {"outlineVariant", &S::outlineVariant},
        {"shadow", &S::shadow},
        {"scrim", &S::scrim},
        {"inverseSurface", &S::inverseSurface},
        {"inverseOnSurface", &S::inverseOnSurface},
        {"inversePrimary", &S::inversePrimary},
    }};
    return roles;
}

} // namespace material
