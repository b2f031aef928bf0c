#pragma once

#include "theme/theme_choice.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ThemeData;
Q_MOC_INCLUDE("theme/theme_data.h")

// The theme every QML file takes its colours and sizes from: `Theme.current.primary`,
// `Theme.current.cardRadius`, ... The root window binds `dark` to the user's choice (isDark);
// everything bound to `current` changes at once.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // createTheme(light), built with this object and kept.
    Q_PROPERTY(ThemeData *lightTheme READ lightTheme CONSTANT)
    // createTheme(dark), built with this object and kept.
    Q_PROPERTY(ThemeData *darkTheme READ darkTheme CONSTANT)
    // Which of the two is shown. Starts light.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    // The theme shown: darkTheme when `dark`, else lightTheme.
    Q_PROPERTY(ThemeData *current READ current NOTIFY darkChanged)

public:
    explicit Theme(QObject *parent = nullptr);

    [[nodiscard]] ThemeData *lightTheme() const { return m_light; }
    [[nodiscard]] ThemeData *darkTheme() const { return m_dark; }
    [[nodiscard]] bool dark() const { return m_isDark; }
    void setDark(bool dark);
    [[nodiscard]] ThemeData *current() const { return m_isDark ? m_dark : m_light; }

    // Whether the theme choice shows the dark theme: System follows the host.
    Q_INVOKABLE [[nodiscard]] static bool isDark(ThemeChoiceNs::Value choice, bool systemDark);

signals:
    void darkChanged();

private:
    ThemeData *const m_light;
    ThemeData *const m_dark;
    bool m_isDark = false;
};
