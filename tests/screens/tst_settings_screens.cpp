#include "app/app_container.h"
#include "assistant/conversation_entry.h"
#include "assistant/conversation_notifier.h"
#include "backend/supabase_client.h"
#include "core/offline_network.h"
#include "core/store_service.h"
#include "local_backend.h"
#include "navigation/router.h"
#include "profile/info_notifier.h"
#include "profile/preferences_notifier.h"
#include "profile_builder.h"
#include "test_app.h"
#include "ui_helpers.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>

namespace {
using Rows = QList<QStringList>;

// Ben's business credit card, with `statementCsv` imported.
InfoState withStatement(const QString &statementCsv) {
    return ProfileBuilder()
        .name(QStringLiteral("Ben"))
        .accountType(SupabaseCustomerType::business)
        .bankAccounts(BankAccounts::liability)
        .bankAccount(BankAccountTypeLevel5::creditCard, QStringLiteral("Company Card"), statementCsv);
}

// The role the item declares (Accessible.role), else the one its accessible interface reports.
QAccessible::Role roleOf(QQuickItem *item) {
    const QQmlProperty declared(item, QStringLiteral("Accessible.role"), qmlContext(item));
    const int role = declared.isValid() ? declared.read().toInt() : 0;
    if (role != 0)
        return QAccessible::Role(role);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->role() : QAccessible::NoRole;
}

QQuickItem *itemNamed(QQuickItem *root, const QString &objectName) {
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = itemNamed(child, objectName))
            return found;
    return nullptr;
}

// Shown items below `root` with that accessible role, in the order a screen reader meets them.
void collect(QQuickItem *root, QAccessible::Role role, QList<QQuickItem *> &out) {
    if (!root || !root->isVisible())
        return;
    const QAccessible::Role own = roleOf(root);
    const QQmlProperty ignored(root, QStringLiteral("Accessible.ignored"), qmlContext(root));
    if (own == role && !(ignored.isValid() && ignored.read().toBool())) // ignored: not in the tree
        out << root;
    if (own == QAccessible::Button) // a button is read as one piece
        return;
    for (QQuickItem *child : root->childItems())
        collect(child, role, out);
}

QStringList shownTexts(QQuickItem *root, QAccessible::Role role) {
    QList<QQuickItem *> items;
    collect(root, role, items);
    QStringList out;
    for (QQuickItem *item : items)
        out << ui::accessibleName(item);
    return out;
}

// Cells of a table view by their place on screen: one list per row, left to right.
Rows cellsByPosition(QQuickItem *root, QAccessible::Role role) {
    QList<QQuickItem *> items;
    collect(root, role, items);
    std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    Rows rows;
    qreal lastY = -1;
    for (QQuickItem *item : items) {
        if (rows.isEmpty() || item->y() != lastY)
            rows << QStringList();
        rows.last() << ui::accessibleName(item);
        lastY = item->y();
    }
    return rows;
}

QJsonArray contentsOf(const QJsonObject &logEntry) {
    return logEntry.value(QStringLiteral("body")).toObject().value(QStringLiteral("contents")).toArray();
}
} // namespace

class TstSettingsScreens : public QObject {
    Q_OBJECT
    LocalBackend m_backend;
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    AppRouter *router() const { return m_app->container().routerProvider(); }
    QQuickItem *find(const QString &name) const { return ui::findByName(m_window->contentItem(), name); }

    // Start-up's backend steps: the client initialised and signed in with the service account.
    bool connectBackend(AppServices &services) {
        SupabaseClient &client = services.supabase();
        std::optional<bool> signedIn;
        client.initialize(m_backend.url(), m_backend.credentials().anonKey, SupabaseClientOptions{}, this,
                          [&](Result<Done> initialized) {
                              if (!initialized.ok()) {
                                  signedIn = false;
                                  return;
                              }
                              client.signInWithPassword(m_backend.credentials().email,
                                                        m_backend.credentials().password, this,
                                                        [&](Result<Done> r) { signedIn = r.ok(); });
                          });
        return QTest::qWaitFor([&] { return signedIn.has_value(); }, 15000) && *signedIn;
    }

    std::unique_ptr<QQmlApplicationEngine> load() {
        auto engine = std::make_unique<QQmlApplicationEngine>();
        prepareQmlEngine(*engine);
        engine->load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
        return engine;
    }

    // The real MainApp on the store holding `profile`, on the settings screen.
    bool openSettings(const InfoState &profile) {
        m_app->container().infoProvider()->setState([&](const InfoState &) { return profile; });
        m_engine = load();
        m_window = ui::mainWindow(*m_engine);
        if (!m_window)
            return false;
        router()->go(QStringLiteral("SettingsPage"));
        return ui::waitForObjectName(m_window, QStringLiteral("SettingsPage")) != nullptr;
    }

    // Label and value texts of the profile card, top to bottom.
    QStringList profileCard() const {
        return shownTexts(find(QStringLiteral("User Information")), QAccessible::StaticText);
    }

    // Opens the viewer through "View" and returns the viewer page.
    QQuickItem *viewStatement() {
        if (!ui::press(find(QStringLiteral("View"))))
            return nullptr;
        return ui::waitForObjectName(m_window, QStringLiteral("CSVViewPage"));
    }

    QQuickItem *statementTable() const {
        return itemNamed(m_window->contentItem(), QStringLiteral("statementTable"));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_backend.start());
        m_backend.exportEnvironment();
    }

    void init() {
        QVERIFY(m_backend.reset());
        m_app = std::make_unique<TestApp>();
        QVERIFY(connectBackend(m_app->services()));
    }

    void cleanup() {
        m_engine.reset();
        m_window = nullptr;
        m_app.reset();
    }

    void profileTable_data() {
        QTest::addColumn<InfoState>("profile");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("offersView");
        QTest::newRow("no bank account") << ProfileBuilder().build() << QStringList{"Name",
                                                                                    "Ada",
                                                                                    "User Account Type",
                                                                                    "Personal",
                                                                                    "Bank Account",
                                                                                    "Asset",
                                                                                    "Bank Account Type",
                                                                                    "Savings",
                                                                                    "Statement CSV",
                                                                                    "Haven't uploaded yet"}
                                         << false;
        QTest::newRow("bank account with statement")
            << withStatement(QStringLiteral("Date,Amount\n01/02,5"))
            << QStringList{"Name",         "Ben",          "User Account Type",
                           "Business",     "Bank Account", "Liability",
                           "Account Name", "Company Card", "Account Category",
                           "Credit Card",  "Statement CSV"}
            << true;
        InfoState noAccountName = withStatement(QString());
        noAccountName.accountName.reset();
        noAccountName.statementCsv.reset();
        QTest::newRow("account name missing")
            << noAccountName << QStringList{"Name",         "Ben",           "User Account Type",
                                            "Business",     "Bank Account",  "Liability",
                                            "Account Name", "N/A",           "Account Category",
                                            "Credit Card",  "Statement CSV", "Haven't uploaded yet"}
            << false;
    }
    void profileTable() {
        QFETCH(InfoState, profile);
        QFETCH(QStringList, expected);
        QFETCH(bool, offersView);
        QVERIFY(openSettings(profile));
        QCOMPARE(profileCard(), expected);
        QCOMPARE(find(QStringLiteral("View")) != nullptr, offersView);
        QVERIFY(find(QStringLiteral("Quorvane by Ravlox")));
        QVERIFY(find(QStringLiteral("Navigation"))); // inside the home shell
    }

    void viewer_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<Rows>("cells");
        QTest::newRow("codec rows")
            << "Date,Description,Amount\n12/24/2024,Amazon,42\n12/25/2024,\"Shop, Inc\",-45.5"
            << QStringList{"Date", "Description", "Amount"}
            << Rows{{"12/24/2024", "Amazon", "42"}, {"12/25/2024", "Shop, Inc", "-45.5"}};
        QTest::newRow("header only") << "Date,Amount" << QStringList{"Date", "Amount"} << Rows{};
        QTest::newRow("text forms") << "Date,Amount,Memo\n01/02,12.50,null"
                                    << QStringList{"Date", "Amount", "Memo"}
                                    << Rows{{"01/02", "12.5", "null"}};
        // A short row shows empty cells; cells beyond the header show under blank headings.
        QTest::newRow("ragged rows") << "Date,Amount\n01/02,5,extra\n01/03"
                                     << QStringList{"Date", "Amount", ""}
                                     << Rows{{"01/02", "5", "extra"}, {"01/03", "", ""}};
    }
    void viewer() {
        QFETCH(QString, stored);
        QFETCH(QStringList, headings);
        QFETCH(Rows, cells);
        QVERIFY(openSettings(withStatement(stored)));
        QQuickItem *page = viewStatement();
        QVERIFY(page);
        QCOMPARE(router()->location(), "/settings/csv_view");
        QVERIFY(!find(QStringLiteral("Navigation"))); // the viewer covers the home shell
        QVERIFY(find(QStringLiteral("Statement")));
        QTRY_COMPARE(shownTexts(page, QAccessible::ColumnHeader), headings);
        QTRY_COMPARE(cellsByPosition(statementTable(), QAccessible::Cell), cells);

        // Back returns to settings inside the same shell.
        QVERIFY(ui::press(find(QStringLiteral("Back"))));
        QTRY_COMPARE(router()->location(), "/settings");
        QVERIFY(ui::waitForObjectName(m_window, QStringLiteral("SettingsPage")));
        QVERIFY(find(QStringLiteral("Navigation")));
    }

    // A statement text without any row says so instead of showing an empty table.
    void emptyStatement() {
        QVERIFY(openSettings(withStatement(QString())));
        QVERIFY(viewStatement());
        QVERIFY(ui::waitForName(m_window, QStringLiteral("This statement has no rows.")));
        QVERIFY(!find(QStringLiteral("Column headings")));
    }

    // A statement wider than the window scrolls sideways by dragging its scroll bar, headings
    // along; only the cells in view exist, however long the statement.
    void wideStatementScrollsSideways() {
        QStringList lines;
        QStringList heading;
        for (int c = 0; c < 30; ++c)
            heading << QStringLiteral("Column number %1").arg(c);
        lines << heading.join(u',');
        for (int r = 0; r < 10000; ++r) {
            QStringList row;
            for (int c = 0; c < 30; ++c)
                row << QStringLiteral("value %1 of row %2").arg(c).arg(r);
            lines << row.join(u',');
        }
        QVERIFY(openSettings(withStatement(lines.join(u'\n'))));
        QVERIFY(viewStatement());
        QQuickItem *table = statementTable();
        QVERIFY(table);
        QTRY_VERIFY(table->property("contentWidth").toReal() > 2 * table->width());
        QList<QQuickItem *> cells;
        collect(table, QAccessible::Cell, cells);
        QVERIFY2(cells.size() < 400, qPrintable(QString::number(cells.size())));

        QQuickItem *headings = find(QStringLiteral("Column headings"));
        QVERIFY(headings);
        const QStringList headingsBefore = shownTexts(headings, QAccessible::ColumnHeader);
        QVERIFY(headingsBefore.contains("Column number 0"));

        QQuickItem *bar = find(QStringLiteral("Scroll sideways"));
        QVERIFY(bar);
        QVERIFY(ui::isShown(bar));
        QCOMPARE(table->property("contentX").toReal(), 0.0);
        const QPointF grip = bar->mapToScene(QPointF(10, bar->height() / 2));
        QTest::mousePress(m_window, Qt::LeftButton, {}, grip.toPoint());
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_window, (grip + QPointF(step * 30, 0)).toPoint());
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, (grip + QPointF(300, 0)).toPoint());
        QTRY_VERIFY(table->property("contentX").toReal() > 300);
        QTRY_COMPARE(headings->property("contentX").toReal(), table->property("contentX").toReal());
        // Columns that were out of view are shown now, headings included.
        const QStringList headingsAfter = shownTexts(headings, QAccessible::ColumnHeader);
        QVERIFY(std::any_of(headingsAfter.begin(), headingsAfter.end(),
                            [&](const QString &h) { return !headingsBefore.contains(h); }));
    }

    // "Dark" recolours the open screens at once and is what the next start shows.
    void darkThemeSurvivesARestart() {
        m_app->container().preferencesProvider()->setThemeMode(ThemeChoice::Light);
        QVERIFY(openSettings(ProfileBuilder()));
        const QColor light = m_window->color();
        QQuickItem *nameLabel = find(QStringLiteral("Name"));
        QVERIFY(nameLabel);
        const QColor lightText = nameLabel->property("color").value<QColor>();

        QQuickItem *choice = nullptr;
        for (QQuickItem *item : ui::findAllByName(m_window->contentItem(), QStringLiteral("Theme")))
            if (roleOf(item) == QAccessible::ComboBox)
                choice = item;
        QVERIFY(choice);
        QCOMPARE(choice->property("displayText").toString(), "Light");
        // The drop-down is a pointer and keyboard control: open it and pick "Dark".
        ui::click(choice);
        QQuickItem *dark = ui::waitForName(m_window, QStringLiteral("Dark"));
        QVERIFY(dark);
        QObject *popup = choice->property("popup").value<QObject *>();
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        ui::click(dark);
        QTRY_COMPARE(m_app->container().preferencesProvider()->themeMode(), ThemeChoice::Dark);
        QTRY_VERIFY(m_window->color().lightness() < light.lightness());
        QVERIFY(nameLabel->property("color").value<QColor>() != lightText);
        QCOMPARE(choice->property("displayText").toString(), "Dark");
        const QColor dark1 = m_window->color();

        // A second program on the same store file starts dark.
        m_engine.reset();
        m_window = nullptr;
        std::unique_ptr<AppServices> services = m_app->reopen();
        services->store().initialize(services->storeDirectory());
        QVERIFY(connectBackend(*services));
        {
            AppContainer restarted(*services);
            AppContainer::setInstance(&restarted);
            auto engine = load();
            QQuickWindow *window = ui::mainWindow(*engine);
            QVERIFY(window);
            QCOMPARE(window->color(), dark1); // from the first frame on
            restarted.routerProvider()->go(QStringLiteral("SettingsPage"));
            QVERIFY(ui::waitForObjectName(window, QStringLiteral("SettingsPage")));
            QStringList shownChoices;
            for (QQuickItem *item : ui::findAllByName(window->contentItem(), QStringLiteral("Theme")))
                if (roleOf(item) == QAccessible::ComboBox)
                    shownChoices << item->property("displayText").toString();
            QCOMPARE(shownChoices, QStringList{"Dark"});
            engine.reset();
        }
        AppContainer::setInstance(&m_app->container());
    }

    void themeDropDownWithoutAPointer_data() {
        QTest::addColumn<bool>("screenReader");
        QTest::newRow("a screen reader's press") << true;
        QTest::newRow("keys alone") << false;
    }

    // The theme drop-down opens and chooses without a pointer: a screen reader's press on the closed
    // drop-down opens it and a press on an entry chooses it; from the keyboard, Return opens it,
    // the arrows move and Return chooses.
    void themeDropDownWithoutAPointer() {
        QFETCH(bool, screenReader);
        m_app->container().preferencesProvider()->setThemeMode(ThemeChoice::Light);
        QVERIFY(openSettings(ProfileBuilder()));
        QQuickItem *choice = nullptr;
        for (QQuickItem *item : ui::findAllByName(m_window->contentItem(), QStringLiteral("Theme")))
            if (roleOf(item) == QAccessible::ComboBox)
                choice = item;
        QVERIFY(choice);
        QObject *popup = choice->property("popup").value<QObject *>();
        QVERIFY(popup);

        if (screenReader) {
            QVERIFY(ui::press(choice));
        } else {
            choice->forceActiveFocus(Qt::TabFocusReason);
            QTRY_VERIFY(choice->hasActiveFocus());
            QTest::keyClick(m_window, Qt::Key_Return);
        }
        QTRY_VERIFY(popup->property("opened").toBool());
        QCOMPARE(m_app->container().preferencesProvider()->themeMode(), ThemeChoice::Light);
        if (screenReader) {
            QQuickItem *dark = ui::waitForName(m_window, QStringLiteral("Dark"));
            QVERIFY(dark);
            QVERIFY(ui::press(dark));
        } else {
            QTest::keyClick(m_window, Qt::Key_Down);
            QTest::keyClick(m_window, Qt::Key_Return);
        }
        QTRY_COMPARE(m_app->container().preferencesProvider()->themeMode(), ThemeChoice::Dark);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QCOMPARE(choice->property("displayText").toString(), "Dark");

        // A second press on the open list closes it without a choice.
        if (screenReader) {
            QVERIFY(ui::press(choice));
            QTRY_VERIFY(popup->property("opened").toBool());
            QVERIFY(ui::press(choice));
            QTRY_VERIFY(!popup->property("visible").toBool());
            QCOMPARE(m_app->container().preferencesProvider()->themeMode(), ThemeChoice::Dark);
        }
    }

    // The pager opened from settings covers the shell; coming back shows the changed answers.
    void editProfileAndComeBack() {
        QVERIFY(openSettings(ProfileBuilder()));
        QVERIFY(ui::press(find(QStringLiteral("Edit profile"))));
        QTRY_COMPARE(router()->location(), "/info");
        QVERIFY(ui::waitForObjectName(m_window, QStringLiteral("InfoPage")));
        QVERIFY(!find(QStringLiteral("Navigation")));

        m_app->container().infoProvider()->setState([](InfoState s) {
            s.name = QStringLiteral("Grace");
            s.bankAccountType = BankAccountType::checking;
            return s;
        });
        ui::click(ui::waitForName(m_window, QStringLiteral("Back")));
        QTRY_COMPARE(router()->location(), "/settings");
        QVERIFY(ui::waitForObjectName(m_window, QStringLiteral("SettingsPage")));
        const QStringList table = profileCard();
        QCOMPARE(table.mid(0, 2), (QStringList{"Name", "Grace"}));
        QCOMPARE(table.mid(6, 2), (QStringList{"Bank Account Type", "Checking"}));
    }

    // The page shows exactly the priming turns the assistant receives with the first question.
    void assistantPageShowsWhatIsSent() {
        // The model the engine starts with answers here, so the question makes one request.
        QVERIFY(m_backend.control({{"geminiRetiredModels", QJsonArray()}}));
        QVERIFY(openSettings(
            withStatement(QStringLiteral("Date,Description,Amount\n12/24/2024,\"Shop, Inc\",42"))));
        QVERIFY(ui::press(find(QStringLiteral("What the assistant receives"))));
        QQuickItem *page = ui::waitForObjectName(m_window, QStringLiteral("AssistantContextPage"));
        QVERIFY(page);
        QCOMPARE(router()->location(), "/settings/assistant_context");
        QList<QQuickItem *> texts;
        collect(page, QAccessible::EditableText, texts);
        QCOMPARE(texts.size(), 19); // eighteen turns and the offer's message form
        QStringList shown;
        for (qsizetype i = 0; i < 18; ++i) {
            QVERIFY(texts[i]->property("readOnly").toBool());
            QVERIFY(texts[i]->property("selectByMouse").toBool());
            shown << texts[i]->property("text").toString();
        }
        QVERIFY(ui::findByName(
            page, QStringLiteral(
                      "The offer shown in the Insights carousel is sent to the assistant once, with the next "
                      "question you ask while it is shown, in this form:")));

        QVERIFY(ui::press(ui::findByName(page, QStringLiteral("Copy message 3"))));
        QCOMPARE(QGuiApplication::clipboard()->text(), shown[2]);

        m_backend.markLog();
        ConversationNotifier *conversation = m_app->container().conversationProvider();
        QSignalSpy ended(conversation, &ConversationNotifier::replyEnded);
        conversation->sendMessage(QStringLiteral("How much did I spend?"));
        QVERIFY(ended.wait(15000));
        const QList<QJsonObject> requests = m_backend.requests(QStringLiteral("/v1beta/"));
        QCOMPARE(requests.size(), 1);
        const QJsonArray contents = contentsOf(requests.first());
        QCOMPARE(contents.size(), 19);
        QStringList sent;
        for (qsizetype i = 0; i < 18; ++i)
            sent << ConversationEntry::fromJson(contents[i].toObject()).text();
        QCOMPARE(shown, sent);
    }

    // The page names the model the messages go to, and follows it when the service no longer
    // offers the first one and a replacement takes over.
    void assistantPageShowsTheModel() {
        QVERIFY(openSettings(withStatement(QStringLiteral("Date,Amount\n01/02,5"))));
        QVERIFY(ui::press(find(QStringLiteral("What the assistant receives"))));
        QQuickItem *page = ui::waitForObjectName(m_window, QStringLiteral("AssistantContextPage"));
        QVERIFY(page);
        QVERIFY(ui::findByName(page, QStringLiteral("Model: models/gemini-1.5-pro-latest.")));

        ConversationNotifier *conversation = m_app->container().conversationProvider();
        QSignalSpy ended(conversation, &ConversationNotifier::replyEnded);
        conversation->sendMessage(QStringLiteral("How much did I spend?"));
        QVERIFY(ended.wait(15000));
        QVERIFY(ended.first().first().toBool());
        const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
        QVERIFY(ui::waitForName(
            m_window, QStringLiteral("Model: Gemini Pro Latest (models/gemini-pro-latest), chosen on "
                                     "%1 because models/gemini-1.5-pro-latest is no longer offered.")
                          .arg(today)));
    }
};

QTEST_MAIN(TstSettingsScreens)
#include "tst_settings_screens.moc"
