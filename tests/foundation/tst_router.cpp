#include "navigation/router.h"

#include <QSignalSpy>
#include <QtTest>

class TstRouter : public QObject {
    Q_OBJECT
private slots:
    void routeTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fullPath");
        QTest::addColumn<bool>("onShell");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("needsExtra");
        QTest::newRow("welcome") << "OnboardingPage"
                                 << "/" << false << "" << false;
        QTest::newRow("pager") << "InfoPage"
                               << "/info" << false << "/" << false;
        QTest::newRow("csv edit") << "CSVEditPage"
                                  << "/info/csv_edit" << false << "/info" << true;
        QTest::newRow("rankings") << "RankingsPage"
                                  << "/rankings" << true << "" << false;
        QTest::newRow("credits") << "CreditsExpandedPage"
                                 << "/rankings/expanded/credits" << false << "/rankings" << false;
        QTest::newRow("deposit") << "DepositExpandedPage"
                                 << "/rankings/expanded/deposit" << false << "/rankings" << false;
        QTest::newRow("insights") << "InsightsPage"
                                  << "/insights" << true << "" << false;
        QTest::newRow("settings") << "SettingsPage"
                                  << "/settings" << true << "" << false;
        QTest::newRow("csv view") << "CSVViewPage"
                                  << "/settings/csv_view" << false << "/settings" << false;
        QTest::newRow("assistant context") << "AssistantContextPage"
                                           << "/settings/assistant_context" << false << "/settings" << false;
    }
    void routeTable() {
        QFETCH(QString, name);
        QFETCH(QString, fullPath);
        const RouteDef *r = routeByName(name);
        QVERIFY(r);
        QCOMPARE(QLatin1String(r->fullPath), fullPath);
        QFETCH(bool, onShell);
        QCOMPARE(r->navigator == NavigatorKey::Shell, onShell);
        QTEST(QString::fromLatin1(r->parentPath), "parent");
        QTEST(r->needsExtra, "needsExtra");
        // A child's full path is its parent's path, "/" and its own path.
        if (*r->parentPath) {
            const QString parent = QString::fromLatin1(r->parentPath);
            QCOMPARE(fullPath, (parent == "/" ? QString() : parent) + '/' + QLatin1String(r->ownPath));
        }
        QCOMPARE(routeByPath(fullPath), r);
        QCOMPARE(int(::routeTable().size()), 10);
    }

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
        QVERIFY(!router.pop());
    }

    void pushOverShellAndPopKeepsTheShell() {
        AppRouter router([] { return true; });
        router.go("SettingsPage");
        RootStackModel *stack = router.rootStack();
        QCOMPARE(stack->rowCount(), 1);
        QVERIFY(stack->rows().first().isShell);
        const quint64 shellSerial = stack->rows().first().serial;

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
        QCOMPARE(router.stackNames(), (QStringList{"SettingsPage", "InfoPage"}));
        QVERIFY(router.pop());
        QCOMPARE(router.location(), "/settings");
    }

    void refusesUnknownRoutesAndMissingExtras() {
        AppRouter router([] { return false; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no route named"));
        QVERIFY(!router.go("NoSuchPage"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("needs an extra object"));
        QVERIFY(!router.push("CSVEditPage"));
        QCOMPARE(router.location(), "/");
        // The editor's argument (a statement draft's id) reaches its screen as given.
        QVERIFY(router.push("CSVEditPage", 7));
        QCOMPARE(router.location(), "/info/csv_edit");
        QCOMPARE(router.rootStack()->rows().last().extra, QVariant(7));
    }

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
        QTEST(selectedNavItem(location), "index");
    }
};

QTEST_GUILESS_MAIN(TstRouter)
#include "tst_router.moc"
