/*
 * Turns scheme roles and component settings into the colours and fonts the interface draws with,
 * and builds a complete theme for a brightness.
 */
#include "theme/theme_data.h"

QColor SchemeColor::resolve(const material::ColorScheme &scheme) const {
    // `role` is a pointer to a member of the scheme, so one SchemeColor resolves against either
    // brightness. The opacity replaces the role's own alpha; it does not multiply it.
    QColor color = QColor::fromRgba(scheme.*role);
    color.setAlphaF(float(opacity));
    return color;
}

const ComponentSettings &ComponentSettings::standard() {
    static const ComponentSettings settings;
    return settings;
}

ThemeData::ThemeData(const material::ColorScheme &scheme, const ComponentSettings &components,
                     QObject *parent)
    : QObject(parent)
    , m_scheme(scheme)
    , m_components(components) {}

QFont ThemeData::hintFont() const {
    QFont font;
    font.setPixelSize(m_components.hintPixelSize);
    font.setWeight(QFont::Weight(m_components.hintWeight));
    return font;
}

QFont ThemeData::typeface(int pixelSize, int weight, qreal letterSpacing) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setCapitalization(QFont::MixedCase);
    // Zero leaves the font's default spacing untouched.
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

ThemeData *createTheme(material::Brightness brightness, QObject *parent) {
    // The parent owns the result; with a null parent the caller must delete it.
    return new ThemeData(material::ColorScheme::of(brightness, kSeedColor), ComponentSettings::standard(),
                         parent);
}
