/*
 * Tests the theme from its data up to the controls drawn with it: the light and dark settings, the
 * choice between them, the bundled fonts and icons, and the QML components. The component tests
 * share one QML engine, built in initTestCase(), and load a small window into it through load(),
 * then look items up by objectName and compare their properties with the theme's. cleanup() drops
 * that window and returns the shared theme to light, so each row starts from the same state. The
 * test of the preference and the host palette runs the real root window in an engine of its own.
 */
#include "app/app_container.h"
#include "app/application.h"
#include "core/offline_network.h"
#include "profile/preferences_notifier.h"
#include "test_app.h"
#include "theme/font_registry.h"
#include "theme/system_theme.h"
#include "theme/theme.h"
#include "theme/theme_data.h"
#include "ui/material_icon.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QMetaProperty>
#include <QPainter>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using material::Brightness;
using material::ColorScheme;

namespace {

// Replaces the role's own alpha with one out of 255: 204 is 80 %, 97 about 38 %, 31 about 12 %.
QColor withAlpha(material::Argb argb, int alpha) {
    QColor color = QColor::fromRgba(argb);
    color.setAlpha(alpha);
    return color;
}

// Stands in for a host's palette. Only the window and its text colour are set; the other roles
// keep the application's defaults.
QPalette paletteWith(const QColor &window, const QColor &text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

// Pixels an icon painted with some coverage.
int inkOf(const QString &name, qreal size = 48) {
    // The icon is painted straight into an image, so no window or scene is involved. Width and
    // height are set along with the size because nothing lays the item out here.
    MaterialIcon icon;
    icon.setName(name);
    icon.setSize(size);
    icon.setWidth(size);
    icon.setHeight(size);
    const int edge = qRound(size);
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it has to be cleared before pixels are counted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter);
    // Painting must be finished before the pixels are read.
    painter.end();
    int ink = 0;
    // Counts the pixels more than half covered; an alpha of 128 or less, as on a faint antialiased
    // edge, adds nothing.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return ink;
}

} // namespace

class TstTheme : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    // The window made by the last load(). It is declared after the engine so that it is destroyed
    // first, as objects made by an engine must not outlive it.
    std::unique_ptr<QObject> m_root;

    // The Theme singleton of the shared engine, the one that components made by load() bind to.
    // The type id is known only once the module has been imported, which initTestCase() sees to.
    Theme *qmlTheme() const {
        const int id = qmlTypeId("Quorvane", 1, 0, "Theme");
        return m_engine->singletonInstance<Theme *>(id);
    }

    // A window 800 wide holding `body`, shown offscreen.
    QQuickWindow *load(const QByteArray &body) {
        // The previous window goes before the new one is created, so two are never open together
        // and find() can't reach an old item.
        m_root.reset();
        QQmlComponent component(m_engine.get());
        // The body is pasted inside the Window element, so it can use "parent" for the window's
        // content. The URL only gives the component a base address and a name for error messages.
        component.setData("import QtQuick\nimport QtQuick.Layouts\nimport Quorvane\n"
                          "Window { width: 800; height: 400; visible: true\n" +
                              body + "\n}",
                          QUrl(QStringLiteral("qrc:/tst_theme/Test.qml")));
        m_root.reset(component.create());
        // A mistake in the QML shows up here as a null object; the engine's error text is printed
        // because the caller's QVERIFY would only say that load() returned null.
        if (!m_root) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        auto *window = qobject_cast<QQuickWindow *>(m_root.get());
        // Waits until the window is really on screen, since sizes and focus may not be settled
        // before that. On a timeout the caller gets null, but m_root still owns the window until
        // the next reset.
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    // Searches the whole object tree under the window. The result is null when nothing is loaded,
    // or when no object has both the name and the type T. The window owns what is returned, so the
    // pointer is stale after the next load().
    template<typename T = QQuickItem> T *find(const char *objectName) const {
        return m_root ? m_root->findChild<T *>(QLatin1String(objectName)) : nullptr;
    }

private slots:
    // Fonts are registered before the engine exists, so that components can find the families from
    // the start.
    void initTestCase() {
        QVERIFY(FontRegistry::registerFonts());
        m_engine = std::make_unique<QQmlEngine>();
        prepareQmlEngine(*m_engine);
        // Importing the module once makes its types known to qmlTypeId().
        QQmlComponent probe(m_engine.get());
        // The object itself is of no use and is deleted at once; the import is what counts.
        probe.setData("import Quorvane\nimport QtQml\nQtObject {}",
                      QUrl(QStringLiteral("qrc:/tst_theme/Probe.qml")));
        std::unique_ptr<QObject>(probe.create());
        QVERIFY(qmlTheme());
    }

    // Runs after every test function and every data row, also after a failed one. The window goes
    // first so that the switch back to light doesn't recolour items about to be destroyed.
    void cleanup() {
        m_root.reset();
        if (m_engine)
            qmlTheme()->setDark(false);
    }

    // The window is released before the engine that created it.
    void cleanupTestCase() {
        m_root.reset();
        m_engine.reset();
    }

    // The two themes come from the application's seed; every property that is not a scheme
    // colour (or a colour made from one) is the same in both.
    void lightAndDarkShareComponentSettings() {
        // createTheme() hands over a raw pointer, which the caller has to own.
        std::unique_ptr<ThemeData> light(createTheme(Brightness::Light));
        std::unique_ptr<ThemeData> dark(createTheme(Brightness::Dark));
        QVERIFY(!light->dark());
        QVERIFY(dark->dark());
        // Fixed values pin the seed as well: the scheme comparisons below would still hold if
        // kSeedColor changed, these two would not.
        QCOMPARE(light->primary(), QColor(QStringLiteral("#006C48")));
        QCOMPARE(dark->primary(), QColor(QStringLiteral("#5FDDA3")));
        QCOMPARE(light->scheme(), ColorScheme::light(kSeedColor));
        QCOMPARE(dark->scheme(), ColorScheme::dark(kSeedColor));

        // Colours made from the scheme: role and alpha (of 255).
        const QHash<QString, std::pair<material::Argb ColorScheme::*, int>> derived{
            {QStringLiteral("cardOutlineColor"), {&ColorScheme::surfaceVariant, 204}},
            {QStringLiteral("outlinedButtonOutlineColor"), {&ColorScheme::surfaceVariant, 204}},
            {QStringLiteral("inputOutlineColor"), {&ColorScheme::surfaceVariant, 51}},
            {QStringLiteral("inputFocusedOutlineColor"), {&ColorScheme::primary, 255}},
            {QStringLiteral("inputErrorOutlineColor"), {&ColorScheme::error, 255}},
            {QStringLiteral("inputDisabledOutlineColor"), {&ColorScheme::onSurface, 97}},
            {QStringLiteral("smallBodyTextColor"), {&ColorScheme::onSurfaceVariant, 255}},
            {QStringLiteral("hintColor"), {&ColorScheme::onSurfaceVariant, 255}},
            {QStringLiteral("modalScrimColor"), {&ColorScheme::scrim, 82}},
            {QStringLiteral("disabledContainerColor"), {&ColorScheme::onSurface, 31}},
            {QStringLiteral("disabledContentColor"), {&ColorScheme::onSurface, 97}},
            {QStringLiteral("focusRingColor"), {&ColorScheme::secondary, 255}},
        };
        // Maps a role's name to its member in ColorScheme, so that a theme property of the same
        // name can be checked against the right colour.
        QHash<QString, material::Argb ColorScheme::*> roles;
        for (const material::ColorRole &role : material::colorRoles())
            roles.insert(QLatin1String(role.name), role.member);

        const QMetaObject *meta = &ThemeData::staticMetaObject;
        int compared = 0;
        // Starting at propertyOffset() leaves out what ThemeData inherits, such as objectName. The
        // loop covers properties added later too: a new one that differs between the themes fails
        // until it is a scheme role or is listed in `derived`.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QString name = QLatin1String(property.name());
            // The one property that is meant to differ without being a colour.
            if (name == QLatin1String("dark"))
                continue;
            const QVariant inLight = property.read(light.get());
            const QVariant inDark = property.read(dark.get());
            if (roles.contains(name)) {
                QCOMPARE(inLight.value<QColor>(), QColor::fromRgba(light->scheme().*roles.value(name)));
                QCOMPARE(inDark.value<QColor>(), QColor::fromRgba(dark->scheme().*roles.value(name)));
            } else if (derived.contains(name)) {
                const auto [role, alpha] = derived.value(name);
                // Compared as 8-bit values, because QColor keeps 16 bits per channel. An alpha set
                // as 0.38 is stored as 24903 and one set as 97 as 24929; they are unequal as
                // QColor but both read back as 97.
                QCOMPARE(inLight.value<QColor>().rgba(), withAlpha(light->scheme().*role, alpha).rgba());
                QCOMPARE(inDark.value<QColor>().rgba(), withAlpha(dark->scheme().*role, alpha).rgba());
            } else {
                QVERIFY2(inLight == inDark,
                         qPrintable(name + QStringLiteral(" differs between light and dark")));
                ++compared;
            }
        }
        QCOMPARE(light->components(), dark->components());
        // Guards against a loop that passes because it compared nothing, for instance if the
        // properties were no longer declared on ThemeData itself.
        QVERIFY(compared > 30);

        // The settings themselves.
        QCOMPARE(light->cardColor().alpha(), 0);
        // From here on only the light theme is read, since the loop above has shown that settings
        // outside the scheme are equal in both.
        QCOMPARE(light->cardRadius(), 8.0);
        QCOMPARE(light->cardOutlineWidth(), 1.0);
        QCOMPARE(light->cardElevation(), 0.0);
        QCOMPARE(light->filledButtonRadius(), 8.0);
        QCOMPARE(light->outlinedButtonRadius(), 8.0);
        QCOMPARE(light->inputMaxWidth(), 200.0);
        QCOMPARE(light->inputMinHeight(), 48.0);
        QCOMPARE(light->inputPaddingHorizontal(), 12.0);
        QCOMPARE(light->inputPaddingVertical(), 10.0);
        QCOMPARE(light->hintFont().pixelSize(), 14);
        QCOMPARE(light->hintFont().weight(), QFont::Normal);
        QCOMPARE(light->inputRadius(), 10.0);
        QCOMPARE(light->inputOutlineWidth(), 1.0);
        QCOMPARE(light->inputFocusedOutlineWidth(), 2.0);
        QCOMPARE(light->inputErrorOutlineWidth(), 2.0);
        QCOMPARE(light->inputDisabledOutlineWidth(), 2.0);
        QCOMPARE(light->appBarScrolledUnderElevation(), 0.0);
    }

    // An explicit choice wins over the host; only "system" takes the host's value. Both explicit
    // rows use the opposite host, so a theme that ignored the preference would fail them.
    void themeFollowsPreferenceAndHost_data() {
        QTest::addColumn<ThemeChoice>("choice");
        QTest::addColumn<bool>("hostDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("system, light host") << ThemeChoice::System << false << false;
        QTest::newRow("system, dark host") << ThemeChoice::System << true << true;
        QTest::newRow("light, dark host") << ThemeChoice::Light << true << false;
        QTest::newRow("dark, light host") << ThemeChoice::Dark << false << true;
    }

    // The root window binds the theme to the preference and the host's palette: a change of
    // either switches the theme at once.
    void themeFollowsPreferenceAndHost() {
        QFETCH(ThemeChoice, choice);
        QFETCH(bool, hostDark);
        QFETCH(bool, dark);
        // The palette belongs to the whole application, so it is saved here and put back on the
        // last line.
        const QPalette original = QGuiApplication::palette();
        const QPalette lightHost = paletteWith(Qt::white, Qt::black);
        const QPalette darkHost = paletteWith(QColor(0x20, 0x20, 0x20), Qt::white);
        // Set before the application window loads, so every row starts from a light theme,
        // whatever the machine running the test uses.
        QGuiApplication::setPalette(lightHost);

        TestApp app;
        PreferencesNotifier *preferences = app.container().preferencesProvider();
        QQmlApplicationEngine engine;
        prepareQmlEngine(engine);
        engine.load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
        QVERIFY(!engine.rootObjects().isEmpty());
        // These singletons come from the local engine. qmlTheme() would return the shared engine's
        // theme, which this window doesn't use.
        auto *theme = engine.singletonInstance<Theme *>(qmlTypeId("Quorvane", 1, 0, "Theme"));
        auto *system = engine.singletonInstance<SystemTheme *>(qmlTypeId("Quorvane", 1, 0, "SystemTheme"));
        QVERIFY(theme && system);
        QVERIFY(!theme->dark());
        // Created after the theme is known to be light, so it counts only the switches caused by
        // the steps below.
        QSignalSpy switched(theme, &Theme::darkChanged);

        preferences->setThemeMode(choice);
        QGuiApplication::setPalette(hostDark ? darkHost : lightHost);
        // The palette change may reach SystemTheme through the event loop, so this waits. Once it
        // has arrived, the theme must already agree, which is why the next checks don't wait.
        QTRY_COMPARE(system->dark(), hostDark);
        QCOMPARE(theme->dark(), dark);
        QCOMPARE(theme->current(), dark ? theme->darkTheme() : theme->lightTheme());
        // One signal for a theme that ends dark, none for one that stays light. With "light, dark
        // host" the host does change, yet nothing may be emitted.
        QCOMPARE(switched.count(), dark ? 1 : 0);

        // The host turning light again only matters when following the system.
        QGuiApplication::setPalette(lightHost);
        QTRY_VERIFY(!system->dark());
        // With "system, dark host" the theme goes back to light here; with "dark, light host" it
        // stays dark.
        QCOMPARE(theme->dark(), choice == ThemeChoice::Dark);
        QGuiApplication::setPalette(original);
    }

    void systemThemeReadsPalette_data() {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black) << false;
        QTest::newRow("dark") << QColor(0x30, 0x30, 0x30) << QColor(0xee, 0xee, 0xee) << true;
        // A window colour in the middle of the range, where the black text marks the palette as
        // light.
        QTest::newRow("mid grey on black text") << QColor(0x80, 0x80, 0x80) << QColor(Qt::black) << false;
    }

    void systemThemeReadsPalette() {
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QFETCH(bool, dark);
        QCOMPARE(SystemTheme::isDarkPalette(paletteWith(window, text)), dark);
    }

    // The bundled faces load, the display family names the screens ask for reach the stand-ins, and every
    // icon of the table is in the icon font.
    void fontsRegister() {
        const QStringList families = QFontDatabase::families();
        QVERIFY(families.contains(FontRegistry::iconFamily()));
        // QFont only repeats the family it was asked for; QFontInfo tells which one was actually
        // matched, so it shows whether the substitution works.
        QCOMPARE(QFontInfo(QFont(FontRegistry::alphapipeFamily())).family(), QStringLiteral("Comfortaa"));
        QCOMPARE(QFontInfo(QFont(FontRegistry::genosFamily())).family(), QStringLiteral("Jura"));

        QFont iconFont(FontRegistry::iconFamily());
        iconFont.setPixelSize(24);
        const QRawFont raw = QRawFont::fromFont(iconFont);
        QVERIFY(raw.isValid());
        // Qt quietly falls back to another font when a family is missing. This makes sure that the
        // glyph checks below look at the icon font itself.
        QCOMPARE(raw.familyName(), FontRegistry::iconFamily());
        const QStringList names = FontRegistry::iconNames();
        for (const char *required :
             {"sort", "lightbulb", "lightbulb_outline", "settings", "settings_outline"})
            QVERIFY2(names.contains(QLatin1String(required)), required);
        for (const QString &name : names)
            QVERIFY2(raw.supportsCharacter(QChar(FontRegistry::iconGlyph(name)->codePoint)),
                     qPrintable(name));

        FontRegistry fonts;
        // The result is a string holding the single character of the glyph, ready to be drawn as
        // text in the icon font.
        QCOMPARE(fonts.icon(QStringLiteral("settings")), QString(QChar(0xe8b8)));
        // Has to be announced before the call that logs it. It also makes the warning compulsory:
        // the test fails if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, "no icon named nonsense");
        QVERIFY(fonts.icon(QStringLiteral("nonsense")).isEmpty());
        // The emoji font belongs to the system and isn't bundled, so its name is checked only
        // where this file is installed.
        if (QFile::exists(QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")))
            QCOMPARE(FontRegistry::emojiFamily(), QStringLiteral("Noto Color Emoji"));
    }

    // Every icon a screen names in its QML is in the table: an unknown name draws nothing.
    void everyIconTheScreensNameIsKnown() {
        // The binding's whole expression: a choice between two icons names both.
        static const QRegularExpression named(QStringLiteral(
            R"re((?<!Accessible\.)(?:\bname|iconName|activeIconName|leadingIcon|backIcon)\s*:\s*([^\n]*))re"));
        // Applied to the expression captured by the pattern above. From `name: open ? "sort" :
        // "settings"` the first pattern takes everything after the colon and this one finds sort
        // and settings. The lookbehind in the first leaves out Accessible.name, whose text is for
        // people. An expression is read only to the end of its line.
        static const QRegularExpression quoted(QStringLiteral(R"re("([a-z0-9_]+)")re"));
        int files = 0;
        QStringList unknown;
        // Walks the QML compiled into the resources, so the screens are checked as the program
        // ships them.
        for (QDirIterator it(QStringLiteral(":/Quorvane"), {QStringLiteral("*.qml")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            for (auto match = named.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();) {
                for (auto icon = quoted.globalMatch(match.next().captured(1)); icon.hasNext();) {
                    const QString name = icon.next().captured(1);
                    // Collected as "file:icon" rather than failing at once, so one run lists every
                    // unknown name.
                    if (!FontRegistry::iconGlyph(name))
                        unknown << QFileInfo(file).fileName() + u':' + name;
                }
            }
        }
        // With a wrong resource path the loop would find no files and the list would be empty;
        // this keeps that from passing.
        QVERIFY(files > 50);
        QCOMPARE(unknown, QStringList());
    }

    // Filled icons paint their glyph; the stroked outline of the gear paints a ring of it.
    void materialIconPaints() {
        const int filled = inkOf(QStringLiteral("settings"));
        const int outlined = inkOf(QStringLiteral("settings_outline"));
        // A quarter of the 48 by 48 square is 576 pixels, so a missing glyph or a tiny one fails.
        QVERIFY2(filled > 48 * 48 / 4, qPrintable(QString::number(filled)));
        // The ring must be clearly there and clearly thinner than the full gear: if the filled
        // icon has 1000 pixels, the outline must have more than 200 and fewer than 800.
        QVERIFY2(outlined > filled / 5 && outlined < filled * 4 / 5, qPrintable(QString::number(outlined)));
        QVERIFY(inkOf(QStringLiteral("lightbulb_outline")) < inkOf(QStringLiteral("lightbulb")));
        QCOMPARE(inkOf(QStringLiteral("nonsense")), 0);
    }

    // Each body tries to stretch the field in a different way inside the 800 wide window: by a
    // layout, by anchors, by a width of its own, and by a layout with an error shown.
    void textFieldNeverWiderThan200_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("filling a layout") << QByteArray(
            "ColumnLayout { anchors.fill: parent\n"
            "  QvTextField { objectName: 'field'; Layout.fillWidth: true; placeholderText: 'Name' } }");
        QTest::newRow("anchored to both sides") << QByteArray(
            "QvTextField { objectName: 'field'; anchors.left: parent.left; anchors.right: parent.right;"
            " text: 'A rather long value that would like a lot of room to be shown' }");
        QTest::newRow("given its own width") << QByteArray("QvTextField { objectName: 'field'; width: 640 }");
        QTest::newRow("with an error") << QByteArray(
            "RowLayout { width: parent.width\n"
            "  QvTextField { objectName: 'field'; Layout.fillWidth: true; errorText: 'Required' } }");
    }

    // Whatever room the screen gives it, the outline and the text stay within 200 and the field
    // is at least 48 high.
    void textFieldNeverWiderThan200() {
        QFETCH(QByteArray, body);
        QVERIFY(load(body));
        auto *field = find("field");
        QVERIFY(field);
        auto *background = field->property("background").value<QQuickItem *>();
        QVERIFY(background);
        // Waits for the layout to give the outline a real width. Without a lower bound, a width of
        // 0 would satisfy the limit of 200 below.
        QTRY_VERIFY(background->width() > 100);
        QVERIFY2(background->width() <= 200, qPrintable(QString::number(background->width())));
        QVERIFY(background->x() + background->width() <= 200);
        // The field itself may be wider than its outline, so the text is held back by the right
        // padding. At a width of 640 the padding must be at least 452 for the text to end at 188,
        // which is 12 inside the outline's limit.
        const qreal textRight = field->width() - field->property("rightPadding").toReal();
        QVERIFY2(textRight <= 200 - 12, qPrintable(QString::number(textRight)));
        QVERIFY(background->height() >= 48);
        QVERIFY(field->height() >= 48);
    }

    // The colour column holds the name of a ThemeData property, so one row serves both themes. An
    // error takes precedence over focus, as the row with both shows.
    void textFieldOutline_data() {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<qreal>("width");
        QTest::newRow("idle") << QByteArray() << "inputOutlineColor" << 1.0;
        QTest::newRow("focused") << QByteArray("focus: true") << "inputFocusedOutlineColor" << 2.0;
        QTest::newRow("error") << QByteArray("errorText: 'Required'") << "inputErrorOutlineColor" << 2.0;
        QTest::newRow("focused with error")
            << QByteArray("focus: true; errorText: 'Required'") << "inputErrorOutlineColor" << 2.0;
        QTest::newRow("disabled") << QByteArray("enabled: false") << "inputDisabledOutlineColor" << 2.0;
    }

    // The outline of each state, in light and in dark.
    void textFieldOutline() {
        QFETCH(QByteArray, properties);
        QFETCH(QString, colour);
        QFETCH(qreal, width);
        QVERIFY(load("QvTextField { objectName: 'field'; " + properties + " }"));
        auto *background = find("field")->property("background").value<QQuickItem *>();
        for (const bool dark : {false, true}) {
            // The field stays loaded while the theme switches, so this also checks that an outline
            // already on screen follows.
            qmlTheme()->setDark(dark);
            const ThemeData *theme = qmlTheme()->current();
            // The border is an object of its own behind the background's "border" property, so its
            // colour and width are read in two steps. The colour is retried because it need not
            // change within the same call.
            QTRY_COMPARE(background->property("border").value<QObject *>()->property("color").value<QColor>(),
                         theme->property(qPrintable(colour)).value<QColor>());
            QCOMPARE(background->property("border").value<QObject *>()->property("width").toReal(), width);
        }
    }

    // Switching the theme recolours components already on screen, and each names itself.
    void componentsFollowTheTheme() {
        QVERIFY(load("Column {\n"
                     "  QvCard { objectName: 'card'; width: 100; height: 50 }\n"
                     "  QvFilledButton { objectName: 'filled'; text: 'View'; trailingIcon: 'table_chart' }\n"
                     "  QvOutlinedButton { objectName: 'outlined'; text: 'See all'; leadingIcon: 'sort' }\n"
                     "  QvSmallText { objectName: 'small'; text: 'Fine print' } }"));
        // Looks the control up afresh on each call. The name must exist, since the result of
        // find() is used without a check.
        auto backgroundOf = [this](const char *name) {
            return find(name)->property("background").value<QQuickItem *>();
        };
        for (const bool dark : {false, true}) {
            qmlTheme()->setDark(dark);
            // Picks the expected theme by the flag instead of asking current(), so a switch that
            // left current() unchanged would be caught.
            const ThemeData *theme = dark ? qmlTheme()->darkTheme() : qmlTheme()->lightTheme();
            // Only the first colour is waited for; the card, the outlined button and the small
            // text are then read directly.
            QTRY_COMPARE(backgroundOf("filled")->property("color").value<QColor>(), theme->primary());
            auto *cardBorder = backgroundOf("card")->property("border").value<QObject *>();
            QCOMPARE(cardBorder->property("color").value<QColor>(), theme->cardOutlineColor());
            QCOMPARE(backgroundOf("card")->property("radius").toReal(), 8.0);
            auto *outlinedBorder = backgroundOf("outlined")->property("border").value<QObject *>();
            QCOMPARE(outlinedBorder->property("color").value<QColor>(), theme->outlinedButtonOutlineColor());
            QCOMPARE(backgroundOf("outlined")->property("radius").toReal(), 8.0);
            QCOMPARE(find("small")->property("color").value<QColor>(), theme->smallBodyTextColor());
        }
        for (const char *name : {"filled", "outlined", "small"}) {
            auto *accessible = qobject_cast<QQuickItem *>(find(name));
            QVERIFY(accessible);
        }
        // The button takes up 48 in height but paints only 40, so 8 of its height lies outside the
        // visible shape.
        QCOMPARE(find("filled")->height(), 48.0);
        QCOMPARE(backgroundOf("filled")->height(), 40.0);
    }
};

// Windows, fonts and palettes need a GUI application, which this macro creates before the tests
// run.
QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
