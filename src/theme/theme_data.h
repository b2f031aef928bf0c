#pragma once

#include "theme/color_scheme.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The program's seed colour: every scheme colour of both themes follows from it.
inline constexpr material::Argb kSeedColor = 0xff19a974;

// A colour taken from the active scheme: one of its roles at an opacity.
struct SchemeColor {
    material::Argb material::ColorScheme::*role = nullptr;
    double opacity = 1.0;

    [[nodiscard]] QColor resolve(const material::ColorScheme &scheme) const;
    [[nodiscard]] bool operator==(const SchemeColor &) const = default;
};

// The component settings of the theme. Both brightnesses use the same settings; only the scheme
// the SchemeColor entries are resolved against differs. Sizes are logical pixels.
struct ComponentSettings {
    // Cards: no fill and no elevation, only a thin outline.
    double cardRadius = 8;
    double cardOutlineWidth = 1;
    double cardElevation = 0;
    SchemeColor cardOutline{&material::ColorScheme::surfaceVariant, 0.8};

    double filledButtonRadius = 8;
    double outlinedButtonRadius = 8;
    double outlinedButtonOutlineWidth = 1;
    SchemeColor outlinedButtonOutline{&material::ColorScheme::surfaceVariant, 0.8};
    // Material 3 button geometry: 40 high inside a 48 touch target, 24 padding at the sides.
    double buttonHeight = 40;
    double buttonPaddingHorizontal = 24;
    double touchTargetSize = 48;
    // The least a pointer target may measure either way, where a compact list has no room for a
    // touch target (WCAG 2.5.8).
    double minimumTargetSize = 24;

    // Material 3 interaction states: a layer of the content colour over the control, and the
    // colours of disabled controls.
    double hoverOpacity = 0.08;
    double pressedOpacity = 0.12;
    double focusOpacity = 0.12;
    SchemeColor disabledContainer{&material::ColorScheme::onSurface, 0.12};
    SchemeColor disabledContent{&material::ColorScheme::onSurface, 0.38};
    // Keyboard focus ring around buttons.
    double focusRingWidth = 2;
    SchemeColor focusRing{&material::ColorScheme::secondary};

    // Text inputs: dense, at most 200 wide and at least 48 high.
    double inputPaddingHorizontal = 12;
    double inputPaddingVertical = 10;
    double inputMaxWidth = 200;
    double inputMinHeight = 48;
    // Placeholders: the scheme's secondary-text role. A fixed light grey would read at 2.6:1 on
    // the light surface; every text colour must reach 4.5:1 on the surface it is drawn on.
    SchemeColor hintColor{&material::ColorScheme::onSurfaceVariant};
    int hintPixelSize = 14;
    int hintWeight = 400;
    double inputRadius = 10;
    double inputOutlineWidth = 1;
    SchemeColor inputOutline{&material::ColorScheme::surfaceVariant, 0.2};
    double inputFocusedOutlineWidth = 2;
    SchemeColor inputFocusedOutline{&material::ColorScheme::primary};
    // Used whenever the field shows an error, focused or not.
    double inputErrorOutlineWidth = 2;
    SchemeColor inputErrorOutline{&material::ColorScheme::error};
    double inputDisabledOutlineWidth = 2;
    SchemeColor inputDisabledOutline{&material::ColorScheme::onSurface, 0.38};

    // Secondary text, opaque: on-surface at 60 % falls just short of 4.5:1 on the surface.
    SchemeColor smallBodyText{&material::ColorScheme::onSurfaceVariant};

    // What dims the window behind a modal dialog: the scheme's scrim (black) at 32 %, in both
    // brightnesses.
    SchemeColor modalScrim{&material::ColorScheme::scrim, 0.32};

    // The welcome screen's own palette, the same in both themes: white text over a diagonal
    // gradient under a light shade (white on the gradient's green half alone falls below 4.5:1),
    // and a dark plate under the maker's line, which sits where the gradient is lightest.
    QColor welcomeGradientStart{0x0d, 0x2c, 0x91};
    QColor welcomeGradientEnd{0x1e, 0xd7, 0x60};
    QColor welcomeShade{0, 0, 0, 51};
    QColor welcomeText{Qt::white};
    QColor welcomePlate{0, 0, 0, 115};

    // Top app bars stay flat when content scrolls under them.
    double appBarScrolledUnderElevation = 0;

    [[nodiscard]] bool operator==(const ComponentSettings &) const = default;
    [[nodiscard]] static const ComponentSettings &standard();
};

// One complete theme: the colour scheme of one brightness, the component settings resolved
// against it, and the Material 3 type scale. Immutable once built.
class ThemeData : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by createTheme")

    // True for the dark theme.
    Q_PROPERTY(bool dark READ dark CONSTANT)

    // Scheme colours (tones given as light / dark).
    Q_PROPERTY(QColor primary READ primary CONSTANT)                           // primary 40 / 80
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)                       // primary 100 / 20
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)         // primary 90 / 30
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer CONSTANT)     // primary 10 / 90
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)                       // secondary 40 / 80
    Q_PROPERTY(QColor onSecondary READ onSecondary CONSTANT)                   // secondary 100 / 20
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer CONSTANT)     // secondary 90 / 30
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer CONSTANT) // secondary 10 / 90
    Q_PROPERTY(QColor tertiary READ tertiary CONSTANT)                         // tertiary 40 / 80
    Q_PROPERTY(QColor onTertiary READ onTertiary CONSTANT)                     // tertiary 100 / 20
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer CONSTANT)       // tertiary 90 / 30
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer CONSTANT)   // tertiary 10 / 90
    Q_PROPERTY(QColor error READ error CONSTANT)                               // error 40 / 80
    Q_PROPERTY(QColor onError READ onError CONSTANT)                           // error 100 / 20
    Q_PROPERTY(QColor errorContainer READ errorContainer CONSTANT)             // error 90 / 30
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer CONSTANT)         // error 10 / 80
    Q_PROPERTY(QColor background READ background CONSTANT)                     // neutral 99 / 10
    Q_PROPERTY(QColor onBackground READ onBackground CONSTANT)                 // neutral 10 / 90
    Q_PROPERTY(QColor surface READ surface CONSTANT)                           // neutral 99 / 10
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)                       // neutral 10 / 90
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant CONSTANT)             // neutral variant 90 / 30
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant CONSTANT)         // neutral variant 30 / 80
    Q_PROPERTY(QColor outline READ outline CONSTANT)                           // neutral variant 50 / 60
    Q_PROPERTY(QColor outlineVariant READ outlineVariant CONSTANT)             // neutral variant 80 / 30
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)                             // neutral 0
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)                               // neutral 0
    Q_PROPERTY(QColor inverseSurface READ inverseSurface CONSTANT)             // neutral 20 / 90
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface CONSTANT)         // neutral 95 / 20
    Q_PROPERTY(QColor inversePrimary READ inversePrimary CONSTANT)             // primary 80 / 40

    // Cards.
    Q_PROPERTY(QColor cardColor READ cardColor CONSTANT)               // fill: transparent
    Q_PROPERTY(qreal cardRadius READ cardRadius CONSTANT)              // corner radius
    Q_PROPERTY(qreal cardElevation READ cardElevation CONSTANT)        // always 0
    Q_PROPERTY(qreal cardOutlineWidth READ cardOutlineWidth CONSTANT)  // outline width
    Q_PROPERTY(QColor cardOutlineColor READ cardOutlineColor CONSTANT) // surface variant, 80 %

    // Buttons.
    Q_PROPERTY(qreal filledButtonRadius READ filledButtonRadius CONSTANT)     // corner radius
    Q_PROPERTY(qreal outlinedButtonRadius READ outlinedButtonRadius CONSTANT) // corner radius
    // Outline of outlined buttons: surface variant at 80 %.
    Q_PROPERTY(QColor outlinedButtonOutlineColor READ outlinedButtonOutlineColor CONSTANT)
    Q_PROPERTY(qreal outlinedButtonOutlineWidth READ outlinedButtonOutlineWidth CONSTANT) // outline width
    Q_PROPERTY(qreal buttonHeight READ buttonHeight CONSTANT)                             // visible height
    Q_PROPERTY(qreal touchTargetSize READ touchTargetSize CONSTANT) // least height of a pressable control
    Q_PROPERTY(qreal minimumTargetSize READ minimumTargetSize CONSTANT) // least size of any target: 24
    Q_PROPERTY(qreal buttonPaddingHorizontal READ buttonPaddingHorizontal CONSTANT) // left and right

    // Interaction states.
    Q_PROPERTY(qreal hoverOpacity READ hoverOpacity CONSTANT)     // state layer while hovered
    Q_PROPERTY(qreal pressedOpacity READ pressedOpacity CONSTANT) // state layer while pressed
    Q_PROPERTY(qreal focusOpacity READ focusOpacity CONSTANT)     // state layer with keyboard focus
    // Fill of a disabled filled control: on-surface at 12 %.
    Q_PROPERTY(QColor disabledContainerColor READ disabledContainerColor CONSTANT)
    // Text and icons of a disabled control: on-surface at 38 %.
    Q_PROPERTY(QColor disabledContentColor READ disabledContentColor CONSTANT)
    Q_PROPERTY(qreal focusRingWidth READ focusRingWidth CONSTANT)  // keyboard focus ring width
    Q_PROPERTY(QColor focusRingColor READ focusRingColor CONSTANT) // keyboard focus ring: secondary

    // Text inputs.
    Q_PROPERTY(qreal inputPaddingHorizontal READ inputPaddingHorizontal CONSTANT)     // left and right
    Q_PROPERTY(qreal inputPaddingVertical READ inputPaddingVertical CONSTANT)         // top and bottom
    Q_PROPERTY(qreal inputMaxWidth READ inputMaxWidth CONSTANT)                       // widest a field gets
    Q_PROPERTY(qreal inputMinHeight READ inputMinHeight CONSTANT)                     // lowest a field gets
    Q_PROPERTY(QFont hintFont READ hintFont CONSTANT)                                 // size 14, weight 400
    Q_PROPERTY(QColor hintColor READ hintColor CONSTANT)                              // on-surface variant
    Q_PROPERTY(qreal inputRadius READ inputRadius CONSTANT)                           // every outline state
    Q_PROPERTY(qreal inputOutlineWidth READ inputOutlineWidth CONSTANT)               // idle
    Q_PROPERTY(QColor inputOutlineColor READ inputOutlineColor CONSTANT)              // surface variant, 20 %
    Q_PROPERTY(qreal inputFocusedOutlineWidth READ inputFocusedOutlineWidth CONSTANT) // focused
    Q_PROPERTY(QColor inputFocusedOutlineColor READ inputFocusedOutlineColor CONSTANT)   // primary
    Q_PROPERTY(qreal inputErrorOutlineWidth READ inputErrorOutlineWidth CONSTANT)        // with an error
    Q_PROPERTY(QColor inputErrorOutlineColor READ inputErrorOutlineColor CONSTANT)       // error
    Q_PROPERTY(qreal inputDisabledOutlineWidth READ inputDisabledOutlineWidth CONSTANT)  // disabled
    Q_PROPERTY(QColor inputDisabledOutlineColor READ inputDisabledOutlineColor CONSTANT) // on-surface, 38 %

    // Small body text: bodySmall in on-surface variant.
    Q_PROPERTY(QColor smallBodyTextColor READ smallBodyTextColor CONSTANT)
    // Behind a modal dialog: scrim at 32 %.
    Q_PROPERTY(QColor modalScrimColor READ modalScrimColor CONSTANT)
    // The welcome screen: gradient from the top right to the bottom left, the shade over it, its
    // text, and the plate under the maker's line.
    Q_PROPERTY(QColor welcomeGradientStart READ welcomeGradientStart CONSTANT)
    Q_PROPERTY(QColor welcomeGradientEnd READ welcomeGradientEnd CONSTANT)
    Q_PROPERTY(QColor welcomeShadeColor READ welcomeShadeColor CONSTANT)
    Q_PROPERTY(QColor welcomeTextColor READ welcomeTextColor CONSTANT)
    Q_PROPERTY(QColor welcomePlateColor READ welcomePlateColor CONSTANT)
    // Elevation of a top app bar with content scrolled under it: 0.
    Q_PROPERTY(qreal appBarScrolledUnderElevation READ appBarScrolledUnderElevation CONSTANT)

    // Material 3 type scale (pixel size / weight; family: the application font).
    Q_PROPERTY(QFont displayLarge READ displayLarge CONSTANT)     // 57 / 400
    Q_PROPERTY(QFont displayMedium READ displayMedium CONSTANT)   // 45 / 400
    Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)     // 36 / 400
    Q_PROPERTY(QFont headlineLarge READ headlineLarge CONSTANT)   // 32 / 400
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT) // 28 / 400
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)   // 24 / 400
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)         // 22 / 400
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)       // 16 / 500
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)         // 14 / 500
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)         // 14 / 500
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)       // 12 / 500
    Q_PROPERTY(QFont labelSmall READ labelSmall CONSTANT)         // 11 / 500
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)           // 16 / 400
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)         // 14 / 400
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)           // 12 / 400

public:
    ThemeData(const material::ColorScheme &scheme, const ComponentSettings &components,
              QObject *parent = nullptr);

    [[nodiscard]] const material::ColorScheme &scheme() const { return m_scheme; }
    [[nodiscard]] const ComponentSettings &components() const { return m_components; }
    [[nodiscard]] bool dark() const { return m_scheme.brightness == material::Brightness::Dark; }

    [[nodiscard]] QColor primary() const { return role(&material::ColorScheme::primary); }
    [[nodiscard]] QColor onPrimary() const { return role(&material::ColorScheme::onPrimary); }
    [[nodiscard]] QColor primaryContainer() const { return role(&material::ColorScheme::primaryContainer); }
    [[nodiscard]] QColor onPrimaryContainer() const {
        return role(&material::ColorScheme::onPrimaryContainer);
    }
    [[nodiscard]] QColor secondary() const { return role(&material::ColorScheme::secondary); }
    [[nodiscard]] QColor onSecondary() const { return role(&material::ColorScheme::onSecondary); }
    [[nodiscard]] QColor secondaryContainer() const {
        return role(&material::ColorScheme::secondaryContainer);
    }
    [[nodiscard]] QColor onSecondaryContainer() const {
        return role(&material::ColorScheme::onSecondaryContainer);
    }
    [[nodiscard]] QColor tertiary() const { return role(&material::ColorScheme::tertiary); }
    [[nodiscard]] QColor onTertiary() const { return role(&material::ColorScheme::onTertiary); }
    [[nodiscard]] QColor tertiaryContainer() const { return role(&material::ColorScheme::tertiaryContainer); }
    [[nodiscard]] QColor onTertiaryContainer() const {
        return role(&material::ColorScheme::onTertiaryContainer);
    }
    [[nodiscard]] QColor error() const { return role(&material::ColorScheme::error); }
    [[nodiscard]] QColor onError() const { return role(&material::ColorScheme::onError); }
    [[nodiscard]] QColor errorContainer() const { return role(&material::ColorScheme::errorContainer); }
    [[nodiscard]] QColor onErrorContainer() const { return role(&material::ColorScheme::onErrorContainer); }
    [[nodiscard]] QColor background() const { return role(&material::ColorScheme::background); }
    [[nodiscard]] QColor onBackground() const { return role(&material::ColorScheme::onBackground); }
    [[nodiscard]] QColor surface() const { return role(&material::ColorScheme::surface); }
    [[nodiscard]] QColor onSurface() const { return role(&material::ColorScheme::onSurface); }
    [[nodiscard]] QColor surfaceVariant() const { return role(&material::ColorScheme::surfaceVariant); }
    [[nodiscard]] QColor onSurfaceVariant() const { return role(&material::ColorScheme::onSurfaceVariant); }
    [[nodiscard]] QColor outline() const { return role(&material::ColorScheme::outline); }
    [[nodiscard]] QColor outlineVariant() const { return role(&material::ColorScheme::outlineVariant); }
    [[nodiscard]] QColor shadow() const { return role(&material::ColorScheme::shadow); }
    [[nodiscard]] QColor scrim() const { return role(&material::ColorScheme::scrim); }
    [[nodiscard]] QColor inverseSurface() const { return role(&material::ColorScheme::inverseSurface); }
    [[nodiscard]] QColor inverseOnSurface() const { return role(&material::ColorScheme::inverseOnSurface); }
    [[nodiscard]] QColor inversePrimary() const { return role(&material::ColorScheme::inversePrimary); }

    [[nodiscard]] QColor cardColor() const { return Qt::transparent; }
    [[nodiscard]] qreal cardRadius() const { return m_components.cardRadius; }
    [[nodiscard]] qreal cardElevation() const { return m_components.cardElevation; }
    [[nodiscard]] qreal cardOutlineWidth() const { return m_components.cardOutlineWidth; }
    [[nodiscard]] QColor cardOutlineColor() const { return m_components.cardOutline.resolve(m_scheme); }

    [[nodiscard]] qreal filledButtonRadius() const { return m_components.filledButtonRadius; }
    [[nodiscard]] qreal outlinedButtonRadius() const { return m_components.outlinedButtonRadius; }
    [[nodiscard]] QColor outlinedButtonOutlineColor() const {
        return m_components.outlinedButtonOutline.resolve(m_scheme);
    }
    [[nodiscard]] qreal outlinedButtonOutlineWidth() const { return m_components.outlinedButtonOutlineWidth; }
    [[nodiscard]] qreal buttonHeight() const { return m_components.buttonHeight; }
    [[nodiscard]] qreal touchTargetSize() const { return m_components.touchTargetSize; }
    [[nodiscard]] qreal minimumTargetSize() const { return m_components.minimumTargetSize; }
    [[nodiscard]] qreal buttonPaddingHorizontal() const { return m_components.buttonPaddingHorizontal; }

    [[nodiscard]] qreal hoverOpacity() const { return m_components.hoverOpacity; }
    [[nodiscard]] qreal pressedOpacity() const { return m_components.pressedOpacity; }
    [[nodiscard]] qreal focusOpacity() const { return m_components.focusOpacity; }
    [[nodiscard]] QColor disabledContainerColor() const {
        return m_components.disabledContainer.resolve(m_scheme);
    }
    [[nodiscard]] QColor disabledContentColor() const {
        return m_components.disabledContent.resolve(m_scheme);
    }
    [[nodiscard]] qreal focusRingWidth() const { return m_components.focusRingWidth; }
    [[nodiscard]] QColor focusRingColor() const { return m_components.focusRing.resolve(m_scheme); }

    [[nodiscard]] qreal inputPaddingHorizontal() const { return m_components.inputPaddingHorizontal; }
    [[nodiscard]] qreal inputPaddingVertical() const { return m_components.inputPaddingVertical; }
    [[nodiscard]] qreal inputMaxWidth() const { return m_components.inputMaxWidth; }
    [[nodiscard]] qreal inputMinHeight() const { return m_components.inputMinHeight; }
    [[nodiscard]] QFont hintFont() const;
    [[nodiscard]] QColor hintColor() const { return m_components.hintColor.resolve(m_scheme); }
    [[nodiscard]] qreal inputRadius() const { return m_components.inputRadius; }
    [[nodiscard]] qreal inputOutlineWidth() const { return m_components.inputOutlineWidth; }
    [[nodiscard]] QColor inputOutlineColor() const { return m_components.inputOutline.resolve(m_scheme); }
    [[nodiscard]] qreal inputFocusedOutlineWidth() const { return m_components.inputFocusedOutlineWidth; }
    [[nodiscard]] QColor inputFocusedOutlineColor() const {
        return m_components.inputFocusedOutline.resolve(m_scheme);
    }
    [[nodiscard]] qreal inputErrorOutlineWidth() const { return m_components.inputErrorOutlineWidth; }
    [[nodiscard]] QColor inputErrorOutlineColor() const {
        return m_components.inputErrorOutline.resolve(m_scheme);
    }
    [[nodiscard]] qreal inputDisabledOutlineWidth() const { return m_components.inputDisabledOutlineWidth; }
    [[nodiscard]] QColor inputDisabledOutlineColor() const {
        return m_components.inputDisabledOutline.resolve(m_scheme);
    }

    [[nodiscard]] QColor smallBodyTextColor() const { return m_components.smallBodyText.resolve(m_scheme); }
    [[nodiscard]] QColor modalScrimColor() const { return m_components.modalScrim.resolve(m_scheme); }
    [[nodiscard]] QColor welcomeGradientStart() const { return m_components.welcomeGradientStart; }
    [[nodiscard]] QColor welcomeGradientEnd() const { return m_components.welcomeGradientEnd; }
    [[nodiscard]] QColor welcomeShadeColor() const { return m_components.welcomeShade; }
    [[nodiscard]] QColor welcomeTextColor() const { return m_components.welcomeText; }
    [[nodiscard]] QColor welcomePlateColor() const { return m_components.welcomePlate; }
    [[nodiscard]] qreal appBarScrolledUnderElevation() const {
        return m_components.appBarScrolledUnderElevation;
    }

    [[nodiscard]] QFont displayLarge() const { return typeface(57, 400, -0.25); }
    [[nodiscard]] QFont displayMedium() const { return typeface(45, 400, 0); }
    [[nodiscard]] QFont displaySmall() const { return typeface(36, 400, 0); }
    [[nodiscard]] QFont headlineLarge() const { return typeface(32, 400, 0); }
    [[nodiscard]] QFont headlineMedium() const { return typeface(28, 400, 0); }
    [[nodiscard]] QFont headlineSmall() const { return typeface(24, 400, 0); }
    [[nodiscard]] QFont titleLarge() const { return typeface(22, 400, 0); }
    [[nodiscard]] QFont titleMedium() const { return typeface(16, 500, 0.15); }
    [[nodiscard]] QFont titleSmall() const { return typeface(14, 500, 0.1); }
    [[nodiscard]] QFont labelLarge() const { return typeface(14, 500, 0.1); }
    [[nodiscard]] QFont labelMedium() const { return typeface(12, 500, 0.5); }
    [[nodiscard]] QFont labelSmall() const { return typeface(11, 500, 0.5); }
    [[nodiscard]] QFont bodyLarge() const { return typeface(16, 400, 0.5); }
    [[nodiscard]] QFont bodyMedium() const { return typeface(14, 400, 0.25); }
    [[nodiscard]] QFont bodySmall() const { return typeface(12, 400, 0.4); }

private:
    [[nodiscard]] QColor role(material::Argb material::ColorScheme::*member) const {
        return QColor::fromRgba(m_scheme.*member);
    }
    // A text style in sentence case; family left unset so it follows the application font.
    [[nodiscard]] static QFont typeface(int pixelSize, int weight, qreal letterSpacing);

    const material::ColorScheme m_scheme;
    const ComponentSettings m_components;
};

// The theme of one brightness: the standard scheme of the seed colour with the standard
// component settings.
[[nodiscard]] ThemeData *createTheme(material::Brightness brightness, QObject *parent = nullptr);
