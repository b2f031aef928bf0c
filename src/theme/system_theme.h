#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QPalette;

// Whether the host shows dark windows. Qt 6.4 has no colour-scheme hint, so this reads the
// application palette (light text on a darker window means dark) and re-reads it whenever the
// palette changes. On Windows, where Qt 6.4 keeps a light palette in dark mode unless told
// otherwise, the personalisation setting "AppsUseLightTheme" decides.
class SystemTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The host's dark mode.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    explicit SystemTheme(QObject *parent = nullptr);

    [[nodiscard]] bool dark() const { return m_dark; }

    // A palette is dark when its window colour is darker than its window text.
    [[nodiscard]] static bool isDarkPalette(const QPalette &palette);

signals:
    void darkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    [[nodiscard]] static bool readHost();

    bool m_dark = false;
};
