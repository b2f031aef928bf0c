// Going back from a screen opened over another, every way a person does: the header's arrow,
// Escape, Alt+Left, Backspace while no text field has the focus, and the mouse's back button
// anywhere on the screen. The real root view, offscreen.

#include "app/app_container.h"
#include "local_backend.h"
#include "navigation/router.h"
#include "onboarding/info_pager.h"
#include "profile/info_notifier.h"
#include "profile_builder.h"
#include "statement/statement_import.h"
#include "statement_files.h"
#include "test_app.h"
#include "ui_helpers.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

enum class Way { Arrow, Escape, AltLeft, Backspace, MouseBack };

void goBack(QQuickWindow *window, Way way) {
    switch (way) {
    case Way::Arrow:
        ui::click(ui::findByName(window->contentItem(), u"Back"_s));
        break;
    case Way::Escape:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
    case Way::AltLeft:
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        break;
    case Way::Backspace:
        QTest::keyClick(window, Qt::Key_Backspace);
        break;
    case Way::MouseBack:
        // The middle of the window: on the screen's content, not on its header.
        QTest::mouseClick(window, Qt::BackButton, {}, QPoint(window->width() / 2, window->height() / 2));
        break;
    }
}

// The first object of type T that some shown screen item owns.
template<class T> T *findObject(QQuickItem *item) {
    if (!item)
        return nullptr;
    if (T *found = item->findChild<T *>())
        return found;
    for (QQuickItem *child : item->childItems())
        if (T *found = findObject<T>(child))
            return found;
    return nullptr;
}

// A complete profile with a bank account and a stored statement: every screen can be opened.
InfoState profile() {
    return ProfileBuilder().bankAccount(BankAccountTypeLevel5::bankAccount, u"Everyday"_s,
                                        u"Date,Amount\n12/24/2024,42"_s);
}

// The real root view on a temporary store.
class Screens {
public:
    explicit Screens(const InfoState &profile) {
        app.container().infoProvider()->setState([&](const InfoState &) { return profile; });
        engine.addImportPath(u"qrc:/"_s);
        engine.load(QUrl(u"qrc:/Quorvane/app/MainApp.qml"_s));
        window = ui::mainWindow(engine);
        if (window) {
            // The keys go to the active window only.
            window->requestActivate();
            if (!QTest::qWaitForWindowActive(window))
                window = nullptr;
        }
    }

    [[nodiscard]] AppRouter *router() const { return app.container().routerProvider(); }
    [[nodiscard]] InfoPager *pager() const { return findObject<InfoPager>(window->contentItem()); }

    // Waits until the question pager rests on the section at `index`.
    [[nodiscard]] bool restsOn(int index) const {
        return QTest::qWaitFor(
            [&] {
                InfoPager *p = pager();
                return p && qFuzzyCompare(p->position() + 1, qreal(index) + 1);
            },
            5000);
    }

    [[nodiscard]] bool press(const QString &name) const { return ui::press(ui::waitForName(window, name)); }

    // Opens the screen of that route the way a person reaches it; false when it does not show.
    [[nodiscard]] bool open(const QString &route) {
        if (route == "DepositExpandedPage"_L1 || route == "CreditsExpandedPage"_L1) {
            router()->go(u"RankingsPage"_s);
            if (!router()->push(route))
                return false;
        } else if (route == "CSVViewPage"_L1) {
            router()->go(u"SettingsPage"_s);
            if (!press(u"View"_s))
                return false;
        } else if (route == "StatementGlancePage"_L1) {
            router()->go(u"SettingsPage"_s);
            if (!press(u"Month at a glance"_s))
                return false;
        } else if (route == "AssistantContextPage"_L1) {
            router()->go(u"SettingsPage"_s);
            if (!press(u"What the assistant receives"_s))
                return false;
        } else if (route == "CSVEditPage"_L1) {
            // The statement section's file, as the file dialog hands it over.
            router()->go(u"InfoPage"_s);
            for (int section = 0; section < 4; ++section) {
                if (!restsOn(section))
                    return false;
                pager()->nextPage();
            }
            StatementImport *importer =
                restsOn(4) ? findObject<StatementImport>(window->contentItem()) : nullptr;
            if (!importer || !importer->chooseFile(fixtureUrl(u"statement.csv"_s)))
                return false;
        }
        return ui::waitForObjectName(window, route) != nullptr;
    }

    TestApp app;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
};

} // namespace

class TstBackNavigation : public QObject {
    Q_OBJECT
    LocalBackend m_backend;

private slots:
    void initTestCase() {
        QVERIFY(m_backend.start());
        m_backend.exportEnvironment();
    }

    void everyWayLeavesForTheScreenBelow_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("below");
        QTest::addColumn<Way>("way");
        const struct {
            const char *name;
            QString route;
            QString below;
        } screens[] = {
            {"deposit offers", u"DepositExpandedPage"_s, u"/rankings"_s},
            {"credit-card offers", u"CreditsExpandedPage"_s, u"/rankings"_s},
            {"statement viewer", u"CSVViewPage"_s, u"/settings"_s},
            {"month at a glance", u"StatementGlancePage"_s, u"/settings"_s},
            {"assistant context", u"AssistantContextPage"_s, u"/settings"_s},
            {"column editor", u"CSVEditPage"_s, u"/info"_s},
        };
        const struct {
            const char *name;
            Way way;
        } ways[] = {{"arrow", Way::Arrow},
                    {"Escape", Way::Escape},
                    {"Alt+Left", Way::AltLeft},
                    {"Backspace", Way::Backspace},
                    {"mouse back button", Way::MouseBack}};
        for (const auto &screen : screens)
            for (const auto &way : ways)
                QTest::addRow("%s, %s", screen.name, way.name) << screen.route << screen.below << way.way;
    }

    // One step back, to the screen below; the screens under the shown one do not answer the keys.
    void everyWayLeavesForTheScreenBelow() {
        QFETCH(QString, screen);
        QFETCH(QString, below);
        QFETCH(Way, way);
        Screens s(profile());
        QVERIFY(s.window);
        QVERIFY(s.open(screen));
        const QString location = s.router()->location();
        QVERIFY(location != below);

        goBack(s.window, way);
        QTRY_COMPARE(s.router()->location(), below);
        QTRY_VERIFY(!ui::findByObjectName(s.window->contentItem(), screen));
        QTest::qWait(100);
        QCOMPARE(s.router()->location(), below);
        if (screen == "CSVEditPage"_L1)
            QVERIFY(s.restsOn(4)); // the pager below kept its question
    }

    // The question pager goes back a question before it leaves; its name field keeps Backspace for
    // itself, and an open drop-down keeps Escape.
    void pagerKeepsTheKeysItsControlsUse() {
        Screens s(profile());
        QVERIFY(s.window);
        s.router()->go(u"SettingsPage"_s);
        QVERIFY(s.router()->push(u"InfoPage"_s));
        QVERIFY(ui::waitForObjectName(s.window, u"InfoPage"_s));
        QVERIFY(s.restsOn(0));

        QQuickItem *field = nullptr;
        for (QQuickItem *item : ui::findAllByName(s.window->contentItem(), u"First name"_s))
            if (item->property("cursorPosition").isValid())
                field = item;
        QVERIFY(field);
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(s.window, Qt::Key_End);
        QTest::keyClick(s.window, Qt::Key_Backspace);
        QCOMPARE(field->property("text").toString(), u"Ad"_s);
        QTest::qWait(100);
        QCOMPARE(s.router()->location(), u"/info"_s);
        QVERIFY(s.restsOn(0));

        for (int section = 0; section < 3; ++section) {
            s.pager()->nextPage();
            QVERIFY(s.restsOn(section + 1));
        }
        QQuickItem *types = ui::waitForName(s.window, u"Bank account type: Bank Account"_s);
        QVERIFY(types);
        types->forceActiveFocus();
        QTest::keyClick(s.window, Qt::Key_Space);
        QObject *popup = types->property("popup").value<QObject *>();
        QTRY_VERIFY(popup->property("opened").toBool());
        QTest::keyClick(s.window, Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QTest::qWait(100);
        QVERIFY(s.restsOn(3));

        QTest::keyClick(s.window, Qt::Key_Escape);
        QVERIFY(s.restsOn(2));
        QTest::keyClick(s.window, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(s.restsOn(1));
        QTest::keyClick(s.window, Qt::Key_Backspace);
        QVERIFY(s.restsOn(0));
        QCOMPARE(s.router()->location(), u"/info"_s);
        QTest::mouseClick(s.window, Qt::BackButton, {}, QPoint(20, s.window->height() - 20));
        QTRY_COMPARE(s.router()->location(), u"/settings"_s);
    }
};

QTEST_MAIN(TstBackNavigation)
#include "tst_back_navigation.moc"
