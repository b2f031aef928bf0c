/*
 * Loads the whole main window from its QML resource and drives it like a user would: items are
 * found by name, clicked, and the result is checked both on screen and in the router's location.
 * Each test first makes a TestApp, then sets any state the first screen depends on, and then calls
 * load(), so the window comes up with that state in place. Screens appear as events run, so the
 * tests wait for a page before looking at anything on it.
 */
#include "app/app_container.h"
#include "core/error_reporter.h"
#include "core/logging.h"
#include "core/offline_network.h"
#include "navigation/router.h"
#include "profile/info_notifier.h"
#include "profile/preferences_notifier.h"
#include "profile_builder.h"
#include "test_app.h"
#include "ui_helpers.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
// Ignores the current state and puts the builder's default profile in its place. Called before
// load(), since the profile decides whether the welcome page or InsightsPage comes up first.
void completeProfile(InfoNotifier *info) {
    info->setState([](const InfoState &) { return ProfileBuilder().build(); });
}

// The window's background colour as the current theme paints it.
QColor windowColor(QQuickWindow *window) {
    return window->color();
}
} // namespace

class TstMainApp : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> load() {
        // The caller keeps the engine in a local declared after its TestApp, so the engine and its
        // window are destroyed before the container they use.
        auto engine = std::make_unique<QQmlApplicationEngine>();
        // Must come before load(), which creates the QML objects from a qrc address at once.
        prepareQmlEngine(*engine);
        engine->load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
        return engine;
    }

private slots:
    void newUserLandsOnTheWelcomePage() {
        TestApp app;
        auto engine = load();
        QQuickWindow *window = ui::mainWindow(*engine);
        QVERIFY(window);
        QCOMPARE(window->title(), "Quorvane");
        QVERIFY(ui::waitForObjectName(window, "OnboardingPage"));
        // Checked only after the page has appeared; earlier, the bar could be missing just because
        // nothing was loaded yet.
        QVERIFY(!ui::findByName(window->contentItem(), "Navigation"));

        // The welcome screen leads to the pager above it; back returns.
        ui::click(ui::waitForName(window, "Try now"));
        QTRY_COMPARE(app.container().routerProvider()->location(), "/info");
        QVERIFY(ui::waitForObjectName(window, "InfoPage"));
        ui::click(ui::waitForName(window, "Back"));
        QTRY_COMPARE(app.container().routerProvider()->location(), "/");
    }

    void completeProfileLandsOnInsightsInsideTheShell() {
        TestApp app;
        completeProfile(app.container().infoProvider());
        auto engine = load();
        QQuickWindow *window = ui::mainWindow(*engine);
        QVERIFY(ui::waitForObjectName(window, "InsightsPage"));
        QQuickItem *bar = ui::findByName(window->contentItem(), "Navigation");
        QVERIFY(bar);

        // The entries; the screen shown is named by its entry's title too.
        QQuickItem *insights = ui::findByName(bar, "Insights");
        QQuickItem *settings = ui::findByName(bar, "Settings");
        QVERIFY(insights && settings);
        // Both flags are checked, here and after the click, so a bar that marks both entries or
        // neither fails.
        QVERIFY(insights->property("selected").toBool());
        QVERIFY(!settings->property("selected").toBool());

        ui::click(settings);
        QTRY_VERIFY(ui::findByObjectName(window->contentItem(), "SettingsPage"));
        QVERIFY(settings->property("selected").toBool());
        QVERIFY(!insights->property("selected").toBool());
        QCOMPARE(app.container().routerProvider()->location(), "/settings");
    }

    void darkPreferenceRecoloursAScreenPushedOnTheRootNavigator() {
        TestApp app;
        completeProfile(app.container().infoProvider());
        // Fixes the starting theme, so the later switch to Dark is a real change whatever the
        // default is.
        app.container().preferencesProvider()->setThemeMode(ThemeChoice::Light);
        auto engine = load();
        QQuickWindow *window = ui::mainWindow(*engine);
        QVERIFY(ui::waitForObjectName(window, "InsightsPage"));
        app.container().routerProvider()->go("SettingsPage");
        QVERIFY(app.container().routerProvider()->push("CSVViewPage"));
        QQuickItem *page = ui::waitForObjectName(window, "CSVViewPage");
        QVERIFY(page);
        const QColor light = windowColor(window);

        app.container().preferencesProvider()->setThemeMode(ThemeChoice::Dark);
        QTRY_VERIFY(windowColor(window) != light);
        QVERIFY(windowColor(window).lightness() < light.lightness());
        QVERIFY(ui::findByObjectName(window->contentItem(), "CSVViewPage") ==
                page); // same screen, recoloured
    }

    void noticesShowTheFixedText() {
        TestApp app;
        auto engine = load();
        QQuickWindow *window = ui::mainWindow(*engine);
        QVERIFY(ui::waitForObjectName(window, "OnboardingPage"));
        // Has to be registered before report() logs; the test fails if this exact text is never
        // logged.
        QTest::ignoreMessage(QtWarningMsg, "detail for the log");
        app.services().errors().report(lcUi(), QStringLiteral("detail for the log"),
                                       QStringLiteral("Something failed."));
        QVERIFY(ui::waitForName(window, "Something failed."));
    }
};

QTEST_MAIN(TstMainApp)
#include "tst_main_app.moc"
