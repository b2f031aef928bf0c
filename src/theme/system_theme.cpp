/*
 * Keeps a flag for the host's dark mode, read at construction and again by refresh whenever the
 * palette or the application state changes.
 */
#include "theme/system_theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#ifdef Q_OS_WIN
#include <QSettings>
#endif

SystemTheme::SystemTheme(QObject *parent)
    : QObject(parent)
    , m_dark(readHost()) {
    // Without an application there is nothing to watch, and the first reading stays.
    if (auto *app = qGuiApp) {
        app->installEventFilter(this);
        // Dark mode can change while the program is in the background.
        connect(app, &QGuiApplication::applicationStateChanged, this, &SystemTheme::refresh);
    }
}

bool SystemTheme::isDarkPalette(const QPalette &palette) {
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

bool SystemTheme::eventFilter(QObject *watched, QEvent *event) {
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        refresh();
    // The base class returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

void SystemTheme::refresh() {
    const bool dark = readHost();
    // Several triggers can report the same change; only a real difference is announced.
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

bool SystemTheme::readHost() {
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral(
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant appsUseLightTheme = personalize.value(QStringLiteral("AppsUseLightTheme"));
    // A stored 0 means dark. When the value is missing, the palette test below decides.
    if (appsUseLightTheme.isValid())
        return appsUseLightTheme.toInt() == 0;
#endif
    return qGuiApp && isDarkPalette(QGuiApplication::palette());
}
