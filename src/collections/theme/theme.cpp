/*
 * Keeps one dark flag in step with two sources, the user's theme mode and the system's setting.
 * follow() wires both change signals to update(), which resolves them through isDark() and hands
 * the result to setDark().
 */
#include "theme.h"

#include "font_registry.h"
#include "system_theme.h"
#include "theme_data.h"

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
    return systemDark;
}

// The earlier connections are dropped first, so a replaced source can no longer switch the theme
// and a repeated call connects nothing twice. Null for either source stops the following and
// leaves the flag as it was.
void Theme::follow(PreferencesNotifier *preferences, SystemTheme *system) {
    if (m_preferences)
        disconnect(m_preferences, nullptr, this, nullptr);
    if (m_system)
        disconnect(m_system, nullptr, this, nullptr);
    m_preferences = preferences;
    m_system = system;
    if (!preferences || !system)
        return;
    connect(preferences, &PreferencesNotifier::themeModeChanged, this, &Theme::update);
    connect(system, &SystemTheme::darkChanged, this, &Theme::update);
    update();
}

void Theme::update() {
    if (m_preferences && m_system)
        setDark(isDark(m_preferences->themeMode(), m_system->dark()));
}
