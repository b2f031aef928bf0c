#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One icon of the Material Icons font. `outlined` icons the font only has filled are drawn as the
// filled glyph's outline (see MaterialIcon).
struct IconGlyph {
    char16_t codePoint = 0;
    bool outlined = false;
};

// The fonts the program carries: it registers them with the font database once, before the
// first window, and tells QML their family names and the icon code points (`Fonts` in QML).
//
// Bundled (resources under :/Quorvane/fonts, licences beside the files in data/fonts):
// - Material Icons, for every icon;
// - Comfortaa, the stand-in display face for "BC Alphapipe";
// - Jura, the stand-in for the "Genos" family.
// The stand-ins are font substitutions, so a real "BC Alphapipe" or "Genos" font installed on
// the host is used instead. Noto Color Emoji is the host's (Debian fonts-noto-color-emoji).
class FontRegistry : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Fonts)
    QML_SINGLETON
    // Family of the Material Icons font.
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    // Family of the colour emoji font: Noto Color Emoji, or the host's own emoji font.
    Q_PROPERTY(QString emojiFamily READ emojiFamily CONSTANT)
    // The maker's logo face, "BC Alphapipe".
    Q_PROPERTY(QString alphapipeFamily READ alphapipeFamily CONSTANT)
    // The "Genos" family.
    Q_PROPERTY(QString genosFamily READ genosFamily CONSTANT)

public:
    explicit FontRegistry(QObject *parent = nullptr);

    [[nodiscard]] static QString iconFamily();
    [[nodiscard]] static QString emojiFamily();
    [[nodiscard]] static QString alphapipeFamily();
    [[nodiscard]] static QString genosFamily();

    // Adds the bundled fonts and the family substitutions. Safe to call more than once; needs a
    // QGuiApplication. False when a bundled font could not be loaded (logged). The Theme and
    // Fonts singletons call it, so any themed QML has the fonts.
    static bool registerFonts();

    // The icon of that name ("settings", "settings_outline", ...), if the table has it.
    [[nodiscard]] static std::optional<IconGlyph> iconGlyph(const QString &name);
    [[nodiscard]] static QStringList iconNames();

    // The icon's character for a Text item in iconFamily; empty (and a warning) when unknown.
    Q_INVOKABLE [[nodiscard]] QString icon(const QString &name) const;
};
