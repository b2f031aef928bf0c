/*
 * Walks an AppRouter through its moves without opening a window and checks where it lands: the
 * location, the rows of the root stack, the screen inside the shell and what pop() leads back to.
 * The router asks a callback whether the profile is complete, so a test passes a lambda and can
 * pick the answer or change it midway. The navigation, redirect and selected-entry tests take
 * their cases from a _data function, which Qt Test runs first before calling the test once for
 * each row. A new router is made for each case, so no stack carries over from one to the next.
 */
#include "navigation/router.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The screen on top as the window shows it: the type name of its QML file (the shell's current
// screen when the shell is on top), or why there is none.
QString shownScreen(AppRouter &router) {
    // Looks at the last row, which is the top of the stack. An empty stack gets a text of its own
    // because last() needs at least one row.
    const auto &rows = router.rootStack()->rows();
    if (rows.isEmpty())
        return QStringLiteral("<no screen>");
    // The shell is a single row whichever screen it shows, so the screen inside it has to be asked
    // of shellSource() and not of the row.
    const QUrl source(rows.last().isShell ? router.shellSource() : rows.last().source);
    // Qt's file classes reach resources by a path that starts with a colon. For example
    // "qrc:/Quorvane/settings/SettingsPage.qml" becomes ":/Quorvane/settings/SettingsPage.qml",
    // and baseName() below turns that into "SettingsPage".
    const QString file = u':' + source.path();
    // A bad source comes back as text instead of failing here, so the caller's QCOMPARE prints the
    // wrong address beside the name it expected.
    if (source.scheme() != u"qrc" || !QFileInfo::exists(file))
        return QStringLiteral("<no file at %1>").arg(source.toString());
    return QFileInfo(file).baseName();
}
} // namespace

class TstRouter : public QObject {
    Q_OBJECT
private slots:
    // The ways the screens move between one another, each as a person would take it: the steps
    // (go or push a route by name, a third word being the object handed over), then where the
    // user is, the screens on the root navigator (the home shell as one), the shell's screen, and
    // where closing the top screen leads ("" when there is nothing to close).
    void navigation_data() {
        // The values streamed into a row must follow the order and the types of these columns.
        // "shell" stays empty while no shell is on the stack.
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("screens");
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("back");
        QTest::newRow("welcome opens the questions") << false << QStringList{"go InfoPage"} << "/info"
                                                     << QStringList{"OnboardingPage", "InfoPage"} << ""
                                                     << "/";
        QTest::newRow("questions end, profile incomplete")
            << false << QStringList{"go InfoPage", "go OnboardingPage"} << "/"
            << QStringList{"OnboardingPage"} << ""
            << "";
        // Takes the same steps as the row before with only the profile flag changed. The visit to
        // "/" now ends at /insights, the shell replaces both onboarding screens, and nothing is
        // left to close.
        QTest::newRow("questions end, profile complete")
            << true << QStringList{"go InfoPage", "go OnboardingPage"} << "/insights"
            << QStringList{"HomeShell"} << "InsightsPage"
            << "";
        // The third word becomes the extra object, which this route cannot be opened without.
        QTest::newRow("picked file opens the column editor")
            << false << QStringList{"go InfoPage", "push CSVEditPage file"} << "/info/csv_edit"
            << QStringList{"OnboardingPage", "InfoPage", "CSVEditPage"} << ""
            << "/info";
        QTest::newRow("column editor saves")
            << true << QStringList{"go InfoPage", "push CSVEditPage file", "go RankingsPage"} << "/rankings"
            << QStringList{"HomeShell"} << "RankingsPage"
            << "";
        // Moving with go between two shell screens swaps the screen inside the shell and adds no
        // row, so there is no way back to the rankings.
        QTest::newRow("shell entry") << true << QStringList{"go RankingsPage", "go SettingsPage"}
                                     << "/settings" << QStringList{"HomeShell"} << "SettingsPage"
                                     << "";
        QTest::newRow("see all credits") << true << QStringList{"go RankingsPage", "push CreditsExpandedPage"}
                                         << "/rankings/expanded/credits"
                                         << QStringList{"HomeShell", "CreditsExpandedPage"} << "RankingsPage"
                                         << "/rankings";
        QTest::newRow("see all deposits")
            << true << QStringList{"go RankingsPage", "push DepositExpandedPage"}
            << "/rankings/expanded/deposit" << QStringList{"HomeShell", "DepositExpandedPage"}
            << "RankingsPage"
            << "/rankings";
        QTest::newRow("settings show the statement")
            << true << QStringList{"go SettingsPage", "push CSVViewPage"} << "/settings/csv_view"
            << QStringList{"HomeShell", "CSVViewPage"} << "SettingsPage"
            << "/settings";
        // A push lays InfoPage over the shell and leaves out OnboardingPage, which a go to the
        // same route would put beneath it. Closing it therefore returns to the settings.
        QTest::newRow("settings edit the profile")
            << true << QStringList{"go SettingsPage", "push InfoPage"} << "/info"
            << QStringList{"HomeShell", "InfoPage"} << "SettingsPage"
            << "/settings";
        QTest::newRow("settings show the assistant's context")
            << true << QStringList{"go SettingsPage", "push AssistantContextPage"}
            << "/settings/assistant_context" << QStringList{"HomeShell", "AssistantContextPage"}
            << "SettingsPage"
            << "/settings";
        // Going straight to a nested screen opens the screens above it too, so back leads there.
        QTest::newRow("straight to a full list")
            << true << QStringList{"go DepositExpandedPage"} << "/rankings/expanded/deposit"
            << QStringList{"HomeShell", "DepositExpandedPage"} << "RankingsPage"
            << "/rankings";
        QTest::newRow("straight to the statement")
            << true << QStringList{"go CSVViewPage"} << "/settings/csv_view"
            << QStringList{"HomeShell", "CSVViewPage"} << "SettingsPage"
            << "/settings";
        // The steps are plain text, so the 7 arrives as the string "7". Passing a real number is
        // covered by refusesUnknownRoutesAndMissingExtras().
        QTest::newRow("straight to the column editor")
            << false << QStringList{"go CSVEditPage 7"} << "/info/csv_edit"
            << QStringList{"OnboardingPage", "InfoPage", "CSVEditPage"} << ""
            << "/info";
    }
    void navigation() {
        QFETCH(bool, filled);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, screens);
        QFETCH(QString, shell);
        QFETCH(QString, back);
        // The lambda reads the flag by reference, so the flag has to outlive the router; declared
        // earlier in the function, it does.
        AppRouter router([&] { return filled; });
        for (const QString &step : steps) {
            const QStringList words = step.split(u' ');
            // A step of two words hands over an invalid QVariant, meaning no extra. "push
            // CSVEditPage file" splits into three words and hands over "file".
            const QVariant extra = words.size() > 2 ? QVariant(words[2]) : QVariant();
            const bool moved = words[0] == "push" ? router.push(words[1], extra) : router.go(words[1], extra);
            // A refused step ends the test at once and names the step, since the checks below
            // would make no sense from the wrong place.
            QVERIFY2(moved, qPrintable(step));
        }
        // QTEST compares with the column of that name in the current row, which is why "location"
        // is not fetched above.
        QTEST(router.location(), "location");
        QStringList shown;
        for (const RootStackModel::Row &row : router.rootStack()->rows())
            shown << row.name;
        QCOMPARE(shown, screens);
        QCOMPARE(router.shellRoute(), shell);
        // HomeShell is the name of a row and not of a page, so when it is on top the page expected
        // is the one inside the shell.
        QCOMPARE(shownScreen(router), screens.last() == "HomeShell" ? shell : screens.last());
        // canPop() is asked before pop(), because pop() changes the stack. Both must agree with
        // the row: an empty "back" means that neither allows closing the screen.
        QCOMPARE(router.canPop(), !back.isEmpty());
        QCOMPARE(router.pop(), !back.isEmpty());
        if (!back.isEmpty())
            QCOMPARE(router.location(), back);
    }

    // Going to any route by name shows a screen file of the module named for the route.
    void everyRouteShowsItsScreen() {
        // Covers the whole route table, so a route added there is tested without a change here.
        // The profile counts as incomplete because a complete one would redirect OnboardingPage to
        // InsightsPage and the names would differ.
        for (const RouteDef &route : routeTable()) {
            const QString name = QLatin1String(route.name);
            AppRouter router([] { return false; });
            QVERIFY2(router.go(name, route.needsExtra ? QVariant(QStringLiteral("handed over")) : QVariant()),
                     qPrintable(name));
            // A route whose QML file is missing from the resources fails here with the "<no file
            // at ...>" text.
            QCOMPARE(shownScreen(router), name);
        }
    }

    // Of these five cases only a complete profile at "/" ends somewhere other than the route's own
    // path. InfoPage and SettingsPage open whichever way the flag stands.
    void redirect_data() {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("location");
        QTest::newRow("new user at /") << false << "OnboardingPage"
                                       << "/";
        QTest::newRow("complete profile at /") << true << "OnboardingPage"
                                               << "/insights";
        QTest::newRow("complete profile edits /info") << true << "InfoPage"
                                                      << "/info";
        QTest::newRow("new user opens the pager") << false << "InfoPage"
                                                  << "/info";
        QTest::newRow("shell screen") << false << "SettingsPage"
                                      << "/settings";
    }
    void redirect() {
        QFETCH(bool, filled);
        QFETCH(QString, route);
        AppRouter router([&] { return filled; });
        // A redirected go still counts as a success, so the return value alone does not tell where
        // the router ended up.
        QVERIFY(router.go(route));
        QTEST(router.location(), "location");
    }

    void initialLocationReadsTheProfileAtThatMoment() {
        bool filled = false;
        AppRouter router([&] { return filled; });
        QCOMPARE(router.location(), "/");
        QCOMPARE(router.stackNames(), QStringList{"OnboardingPage"});
        filled = true; // the map does not watch the profile...
        QCOMPARE(router.location(), "/");
        QVERIFY(router.go("OnboardingPage")); // ...but the next visit to "/" is redirected
        QCOMPARE(router.location(), "/insights");
        // The redirect replaces the welcome screen instead of covering it. The shell is the only
        // row, with entry 1 selected, and nothing can be popped.
        QCOMPARE(router.shellRoute(), "InsightsPage");
        QCOMPARE(router.selectedNavIndex(), 1);
        QVERIFY(!router.canPop());
    }

    void goIncludesParentsSoBackReturns() {
        AppRouter router([] { return false; });
        router.go("InfoPage");
        QCOMPARE(router.stackNames(), (QStringList{"OnboardingPage", "InfoPage"}));
        QVERIFY(router.canPop());
        QVERIFY(router.pop());
        QCOMPARE(router.location(), "/");
        // The last screen stays: pop() answers false instead of emptying the stack.
        QVERIFY(!router.pop());
    }

    void pushOverShellAndPopKeepsTheShell() {
        AppRouter router([] { return true; });
        router.go("SettingsPage");
        RootStackModel *stack = router.rootStack();
        QCOMPARE(stack->rowCount(), 1);
        QVERIFY(stack->rows().first().isShell);
        // The serial tells a row that was kept from one made again under the same name. Comparing
        // names after the pop would not show that the shell had been rebuilt.
        const quint64 shellSerial = stack->rows().first().serial;

        // Connected after the go, so rows removed while the shell was put in place are not
        // counted.
        QSignalSpy removed(stack, &QAbstractItemModel::rowsRemoved);
        QVERIFY(router.push("CSVViewPage"));
        QCOMPARE(stack->rowCount(), 2);
        QCOMPARE(stack->rows().last().name, "CSVViewPage");
        QCOMPARE(router.location(), "/settings/csv_view");
        QCOMPARE(removed.count(), 0); // the shell below stays alive

        QVERIFY(router.pop());
        QCOMPARE(router.location(), "/settings");
        QCOMPARE(stack->rowCount(), 1);
        QCOMPARE(stack->rows().first().serial, shellSerial);
        QCOMPARE(router.selectedNavIndex(), 2);
    }

    void goBetweenShellScreensKeepsOneShell() {
        AppRouter router([] { return true; });
        router.go("RankingsPage");
        const quint64 shellSerial = router.rootStack()->rows().first().serial;
        // Also connected late, so the count of one below belongs to goToNavItem() and not to the
        // first go.
        QSignalSpy shell(&router, &AppRouter::shellChanged);
        QVERIFY(router.goToNavItem(2));
        QCOMPARE(router.location(), "/settings");
        QCOMPARE(router.rootStack()->rows().first().serial, shellSerial);
        QCOMPARE(router.shellSource(), "qrc:/Quorvane/settings/SettingsPage.qml");
        QCOMPARE(shell.count(), 1);
        QVERIFY(!router.canPop());
    }

    void pushInfoFromSettingsIsNotRedirected() {
        AppRouter router([] { return true; });
        router.go("SettingsPage");
        QVERIFY(router.push("InfoPage"));
        QCOMPARE(router.location(), "/info");
        // stackNames() gives the shell's current screen where the rows of rootStack() say
        // HomeShell, hence "SettingsPage" as the first name.
        QCOMPARE(router.stackNames(), (QStringList{"SettingsPage", "InfoPage"}));
        QVERIFY(router.pop());
        QCOMPARE(router.location(), "/settings");
    }

    void refusesUnknownRoutesAndMissingExtras() {
        AppRouter router([] { return false; });
        // The expected warning has to be announced before the call that logs it. The test also
        // fails if the warning never comes, so the refusal must be logged as well as returned.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no route named"));
        QVERIFY(!router.go("NoSuchPage"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("needs an extra object"));
        QVERIFY(!router.push("CSVEditPage"));
        // Neither refused move has changed the location.
        QCOMPARE(router.location(), "/");
        // The editor's argument (a statement draft's id) reaches its screen as given.
        QVERIFY(router.push("CSVEditPage", 7));
        // The location is the full path of the pushed route, although the push came straight from
        // "/" and InfoPage was not opened first.
        QCOMPARE(router.location(), "/info/csv_edit");
        QCOMPARE(router.rootStack()->rows().last().extra, QVariant(7));
    }

    // A nested path selects the entry of its section, so "/rankings/expanded/deposit" gives 0 just
    // as "/rankings" does. A path outside the three sections gives -1, for no entry.
    void selectedEntry_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("index");
        QTest::newRow("rankings") << "/rankings" << 0;
        QTest::newRow("expanded deposit") << "/rankings/expanded/deposit" << 0;
        QTest::newRow("insights") << "/insights" << 1;
        QTest::newRow("csv view") << "/settings/csv_view" << 2;
        QTest::newRow("unknown") << "/elsewhere" << -1;
        QTest::newRow("welcome") << "/" << -1;
    }
    void selectedEntry() {
        QFETCH(QString, location);
        // selectedNavItem() works from the path alone, so no router is needed.
        QTEST(selectedNavItem(location), "index");
    }
};

// No window is created, so an application object without GUI is enough and the test can run where
// there is no display.
QTEST_GUILESS_MAIN(TstRouter)
#include "tst_router.moc"
