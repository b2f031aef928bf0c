/*
 * Builds the light and dark themes once, as children of this object, and switches between them by
 * a flag, so a mode change creates nothing.
 */
#include "theme/theme.h"

#include "theme/font_registry.h"
#include "theme/theme_data.h"

Theme::Theme(QObject *parent)
    : QObject(parent)
    , m_light(createTheme(material::Brightness::Light, this))
    , m_dark(createTheme(material::Brightness::Dark, this)) {
    // The theme's text styles and icons need the bundled faces.
    FontRegistry::registerFonts();
}

void Theme::setDark(bool dark) {
    if (m_isDark == dark)
        return;
    m_isDark = dark;
    emit darkChanged();
}

bool Theme::isDark(ThemeChoiceNs::Value choice, bool systemDark) {
    switch (choice) {
    case ThemeChoice::Light:
        return false;
    case ThemeChoice::Dark:
        return true;
    case ThemeChoice::System:
        break;
    }
    // Reached for System, and also for a number outside the three cases.
    return systemDark;
}
