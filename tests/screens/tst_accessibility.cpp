// The accessible tree of the running app, as a screen reader sees it: every control a person can
// activate has a name, and the navigation entries work through their "Press" action.

#include "app/app_container.h"
#include "core/offline_network.h"
#include "local_backend.h"
#include "navigation/router.h"
#include "profile/info.h"
#include "profile/info_notifier.h"
#include "profile_builder.h"
#include "test_app.h"
#include "ui_helpers.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
// Decides which roles must have a name. Roles outside the list, such as static text, are not
// checked, so a new kind of control has to be added here to be covered.
bool isActionable(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

// Every node shown under `node`, depth first.
void walk(QAccessibleInterface *node, QList<QAccessibleInterface *> &out, int depth = 0) {
    // The depth limit ends the recursion even if the tree is malformed or loops; nodes at depths 0
    // to 200 are still collected.
    if (!node || !node->isValid() || depth > 200)
        return;
    // Returning here skips the children too, so nothing inside a hidden parent is reported.
    if (node->state().invisible)
        return;
    out << node;
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), out, depth + 1);
}

// Replaces the whole profile with the builder's, varying only the kind of accounts; the earlier
// state is ignored.
void completeProfile(InfoNotifier *info, BankAccounts accounts) {
    info->setState([accounts](const InfoState &) { return ProfileBuilder().bankAccounts(accounts).build(); });
}
} // namespace

// Runs the real root view against the local backend. Each test, and each data row, makes its own
// TestApp and engine, so no profile or route carries over; only the backend is shared.
class TstAccessibility : public QObject {
    Q_OBJECT
    LocalBackend m_backend;

    std::unique_ptr<QQmlApplicationEngine> load() {
        auto engine = std::make_unique<QQmlApplicationEngine>();
        // Must come before load(), which creates the QML objects straight away.
        prepareQmlEngine(*engine);
        engine->load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
        return engine;
    }

    // Names of the actionable nodes without a name, as "role at path" for the failure message.
    static QStringList unnamedControls(QQuickWindow *window, int &actionable) {
        QList<QAccessibleInterface *> nodes;
        // The interfaces belong to Qt's accessibility cache and must not be deleted here. If the
        // window has none, walk() adds nothing and the count stays 0.
        walk(QAccessible::queryAccessibleInterface(window), nodes);
        QStringList unnamed;
        actionable = 0;
        for (QAccessibleInterface *node : nodes) {
            if (!isActionable(node->role()))
                continue;
            ++actionable;
            // Trimmed, so a name made only of spaces counts as missing.
            if (node->text(QAccessible::Name).trimmed().isEmpty()) {
                QString where;
                if (auto *item = qobject_cast<QQuickItem *>(node->object()))
                    where = QString::fromLatin1(item->metaObject()->className());
                // A push button, whose role value is 43, gives "43 (class name)"; the brackets
                // stay empty when the node's object is not a Quick item.
                unnamed << QStringLiteral("%1 (%2)").arg(int(node->role())).arg(where);
            }
        }
        return unnamed;
    }

private slots:
    void initTestCase() {
        // Qt normally turns accessibility on when an assistive client connects, and a test run has
        // none.
        QAccessible::setActive(true);
        QVERIFY(m_backend.start());
        // Comes after start() and before any test builds its app, so the exported settings
        // describe a running backend.
        m_backend.exportEnvironment();
    }

    // Each screen a user can reach from the shell, and the welcome screen.
    void everyControlHasAName_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("page");
        // Carries a BankAccounts value as an int, which leaves room for -1 as "leave the profile
        // alone".
        QTest::addColumn<int>("accounts"); // -1: new user
        // The empty route means no navigation: the welcome page must be where a new user starts.
        QTest::newRow("welcome") << QString() << "OnboardingPage" << -1;
        QTest::newRow("question pager") << "InfoPage"
                                        << "InfoPage" << -1;
        QTest::newRow("insights, deposits") << "InsightsPage"
                                            << "InsightsPage" << int(BankAccounts::asset);
        QTest::newRow("insights, cards") << "InsightsPage"
                                         << "InsightsPage" << int(BankAccounts::liability);
        QTest::newRow("rankings, deposits") << "RankingsPage"
                                            << "RankingsPage" << int(BankAccounts::asset);
        QTest::newRow("rankings, cards") << "RankingsPage"
                                         << "RankingsPage" << int(BankAccounts::liability);
        QTest::newRow("settings") << "SettingsPage"
                                  << "SettingsPage" << int(BankAccounts::asset);
    }

    void everyControlHasAName() {
        QFETCH(QString, route);
        QFETCH(QString, page);
        QFETCH(int, accounts);
        TestApp app;
        // Set before the QML loads, so the root view starts with the finished profile.
        if (accounts >= 0)
            completeProfile(app.container().infoProvider(), BankAccounts(accounts));
        // Declared after the app, so it is destroyed first and the QML never outlives the
        // container it uses.
        auto engine = load();
        QQuickWindow *window = ui::mainWindow(*engine);
        QVERIFY(window);
        if (!route.isEmpty()) {
            // The question pager is pushed on top of the current screen, and the push must
            // succeed; the other routes replace the location with go(), and the wait below shows
            // whether they arrived.
            if (route == QLatin1String("InfoPage"))
                QVERIFY(app.container().routerProvider()->push(route, QVariantList{}));
            else
                app.container().routerProvider()->go(route);
        }
        QVERIFY(ui::waitForObjectName(window, page));
        QTest::qWait(300); // let the screen load its data
        int actionable = 0;
        const QStringList unnamed = unnamedControls(window, actionable);
        // Without this check an empty tree would pass, as no controls means no unnamed ones.
        QVERIFY(actionable > 0);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    void navigationEntriesWorkThroughTheirPressAction() {
        TestApp app;
        completeProfile(app.container().infoProvider(), BankAccounts::asset);
        auto engine = load();
        QQuickWindow *window = ui::mainWindow(*engine);
        QVERIFY(ui::waitForObjectName(window, "InsightsPage"));

        // The order matters: the app starts on Insights, so that entry comes last and each press
        // has to change the location. With Insights first, its comparison would pass even if the
        // press did nothing.
        const QList<std::pair<QString, QString>> entries{
            {QStringLiteral("Rankings"), QStringLiteral("/rankings")},
            {QStringLiteral("Settings"), QStringLiteral("/settings")},
            {QStringLiteral("Insights"), QStringLiteral("/insights")}};
        QQuickItem *bar = ui::findByName(window->contentItem(), QStringLiteral("Navigation"));
        QVERIFY(bar);
        for (const auto &[name, path] : entries) {
            QQuickItem *entry = ui::findByName(bar, name); // the screen shown may have the same name
            QVERIFY2(entry, qPrintable(name));
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(entry);
            // An item without actions may have no action interface, so both pointers are checked
            // before use.
            QVERIFY(node && node->actionInterface());
            QVERIFY(
                node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // Retries until the router reports the new path, since navigation may finish after
            // doAction() returns.
            QTRY_COMPARE(app.container().routerProvider()->location(), path);
            // Read once, without retrying: the entry must already be marked as selected when the
            // location has changed.
            QVERIFY(entry->property("selected").toBool());
        }
    }
};

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
