#include "theme/contrast.h"
#include "theme/theme_data.h"

#include <QtTest>

#include <memory>

using material::Brightness;

namespace {

// A surface as the screens draw it: a theme colour property, optionally at an opacity over the
// window's background ("surfaceVariant@0.2"), or one of the welcome screen's own grounds.
QColor surfaceOf(const ThemeData &theme, const QString &spec) {
    // The welcome screen's gradient at `t` (0 top right, 1 bottom left) under its shade.
    auto welcome = [&theme](double t) {
        const QColor a = theme.welcomeGradientStart();
        const QColor b = theme.welcomeGradientEnd();
        auto mix = [t](double x, double y) { return float(x + (y - x) * t); };
        const QColor gradient =
            QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()));
        return contrast::composite(theme.welcomeShadeColor(), gradient);
    };
    if (spec == QLatin1String("welcome middle"))
        // The title, the tagline and "Try now" sit around the middle of the window: along the
        // gradient, from 0.4 to 0.6 at any window size the program allows. The lighter end counts.
        return welcome(0.6);
    if (spec == QLatin1String("welcome plate"))
        // The plate at the gradient's lightest end, the worst place it can sit.
        return contrast::composite(theme.welcomePlateColor(), welcome(1.0));
    const QStringList parts = spec.split(QLatin1Char('@'));
    QColor color = theme.property(qPrintable(parts.first())).value<QColor>();
    if (!color.isValid())
        return {};
    if (parts.size() == 2)
        color.setAlphaF(parts.last().toFloat());
    return contrast::composite(color, theme.background());
}

} // namespace

// Every colour a screen draws text in, on every surface it is drawn on, in both themes: the ratio
// the theme's actual colours give, against 4.5:1 (3:1 for large text).
class TstContrast : public QObject {
    Q_OBJECT

private slots:
    void ratioOfKnownColours_data() {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("surface");
        QTest::addColumn<double>("expected");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("same colour") << QColor(0x33, 0x66, 0x99) << QColor(0x33, 0x66, 0x99) << 1.0;
        QTest::newRow("grey 9E on white") << QColor(0x9e, 0x9e, 0x9e) << QColor(Qt::white) << 2.68;
        QTest::newRow("grey 76 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        // Translucent text counts as what it shows over the surface.
        QTest::newRow("black at 50 % on white") << QColor(0, 0, 0, 128) << QColor(Qt::white) << 4.00;
        QTest::newRow("fully transparent") << QColor(0, 0, 0, 0) << QColor(Qt::white) << 1.0;
    }

    void ratioOfKnownColours() {
        QFETCH(QColor, text);
        QFETCH(QColor, surface);
        QFETCH(double, expected);
        const double ratio = contrast::ratio(text, surface);
        QVERIFY2(qAbs(ratio - expected) < 0.01, qPrintable(QString::number(ratio)));
    }

    void textReadsOnItsSurface_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<bool>("large");
        struct Pair {
            const char *use;
            const char *text;
            const char *surface;
            bool large;
        };
        // Where the screens draw text: the colour property they bind and what lies under it.
        static const Pair pairs[] = {
            {"body text", "onSurface", "background", false},
            {"text on a surface", "onSurface", "surface", false},
            {"secondary text, offer subtitles, chart labels", "onSurfaceVariant", "background", false},
            {"small text: hints, the Stopped mark", "smallBodyTextColor", "background", false},
            {"input placeholders", "hintColor", "background", false},
            {"compact drop-down hint", "hintColor", "secondaryContainer", false},
            {"compact drop-down choice", "onSurface", "secondaryContainer", false},
            {"chip", "smallBodyTextColor", "surface", false},
            {"chip icon", "onSurfaceVariant", "surface", false},
            {"selected chip", "onPrimaryContainer", "primaryContainer", false},
            {"selected segment, column editor button", "onSecondaryContainer", "secondaryContainer", false},
            {"filled button", "onPrimary", "primary", false},
            {"text button, links, nav icons", "primary", "background", false},
            {"selected navigation entry", "primary", "primary@0.18", false},
            {"settings row text", "onSurface", "surfaceVariant@0.2", false},
            {"settings row secondary text", "onSurfaceVariant", "surfaceVariant@0.2", false},
            {"notice and tool tip", "inverseOnSurface", "inverseSurface", false},
            {"notice Close button", "inversePrimary", "inverseSurface", false},
            {"error text", "error", "background", false},
            {"link dialog warning button", "error", "errorContainer", false},
            {"assistant reply", "onPrimaryContainer", "primaryContainer", false},
            {"user message", "onSurfaceVariant", "surfaceVariant", false},
            {"welcome title", "welcomeTextColor", "welcome middle", true},
            {"welcome tagline and Try now", "welcomeTextColor", "welcome middle", false},
            {"welcome maker line", "welcomeTextColor", "welcome plate", false},
        };
        for (const char *brightness : {"light", "dark"}) {
            for (const Pair &pair : pairs)
                QTest::addRow("%s: %s", brightness, pair.use)
                    << QString::fromLatin1(pair.text) << QString::fromLatin1(pair.surface) << pair.large;
        }
    }

    void textReadsOnItsSurface() {
        QFETCH(QString, text);
        QFETCH(QString, surface);
        QFETCH(bool, large);
        const bool dark = QByteArray(QTest::currentDataTag()).startsWith("dark");
        const std::unique_ptr<ThemeData> theme(createTheme(dark ? Brightness::Dark : Brightness::Light));
        const QColor textColor = theme->property(qPrintable(text)).value<QColor>();
        const QColor ground = surfaceOf(*theme, surface);
        QVERIFY2(textColor.isValid(), qPrintable(text));
        QVERIFY2(ground.isValid(), qPrintable(surface));
        const double ratio = contrast::ratio(textColor, ground);
        const double needed = large ? contrast::kLargeText : contrast::kBodyText;
        qInfo("%s on %s (%s): %.2f:1, needs %.1f:1", qPrintable(text), qPrintable(surface),
              dark ? "dark" : "light", ratio, needed);
        QVERIFY2(ratio >= needed, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                 .arg(text, surface, QString::number(ratio, 'f', 2))));
    }
};

QTEST_GUILESS_MAIN(TstContrast)
#include "tst_contrast.moc"
