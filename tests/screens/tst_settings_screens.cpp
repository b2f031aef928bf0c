/*
 * Runs the real QML application against a local backend and checks what the settings screen, and
 * the pages opened from it, show and do. A test stores a profile, loads the main window, goes to
 * the settings route and then works the window with presses, clicks and keys. Results are read
 * back mostly as a screen reader would get them, by accessible name and role, and otherwise from
 * item properties, the notifiers' state or the requests the backend logged. The backend is shared
 * by the whole run, while the application is built anew for each test function and data row.
 * Engine, window and application depend on each other, so they are set up and torn down in a fixed
 * order.
 */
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
#include <QJsonDocument>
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
    // An empty text still counts as a statement here. A profile without any statement is made by
    // resetting statementCsv on the result, as the "account name missing" row does.
    return ProfileBuilder()
        .name(QStringLiteral("Ben"))
        .accountType(SupabaseCustomerType::business)
        .bankAccounts(BankAccounts::liability)
        .bankAccount(BankAccountTypeLevel5::creditCard, QStringLiteral("Company Card"), statementCsv);
}

// The role the item declares (Accessible.role), else the one its accessible interface reports.
QAccessible::Role roleOf(QQuickItem *item) {
    // The attached property is resolved through the item's QML context, whose imports give the
    // name Accessible its meaning. An item that declares no role reads as 0, which is also the
    // value of NoRole, so both cases fall through to the accessible interface.
    const QQmlProperty declared(item, QStringLiteral("Accessible.role"), qmlContext(item));
    const int role = declared.isValid() ? declared.read().toInt() : 0;
    if (role != 0)
        return QAccessible::Role(role);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->role() : QAccessible::NoRole;
}

// Walks the visual children depth first and returns the first match, root included. It does not
// look at visibility, so a caller that needs a shown item has to check that itself, as viewerTable
// does.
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
    // isVisible is false as well when an ancestor is hidden, so a hidden branch can be dropped
    // whole without looking at its children.
    if (!root || !root->isVisible())
        return;
    const QAccessible::Role own = roleOf(root);
    const QQmlProperty ignored(root, QStringLiteral("Accessible.ignored"), qmlContext(root));
    // The ignored item itself is left out, but the walk still goes on into its children.
    if (own == role && !(ignored.isValid() && ignored.read().toBool())) // ignored: not in the tree
        out << root;
    // Without this stop a button's inner label would turn up as a text of its own. The profile
    // card's expected list relies on it: the "View" button adds nothing after "Statement CSV".
    if (own == QAccessible::Button) // a button is read as one piece
        return;
    for (QQuickItem *child : root->childItems())
        collect(child, role, out);
}

// Keeps the order in which collect meets the items, which is child order and not position on
// screen, so expected lists follow the item tree.
QStringList shownTexts(QQuickItem *root, QAccessible::Role role) {
    QList<QQuickItem *> items;
    collect(root, role, items);
    QStringList out;
    for (QQuickItem *item : items)
        out << ui::accessibleName(item);
    return out;
}

// The statement viewer's table as a screen reader meets it.
QAccessibleInterface *viewerTable(QQuickItem *root) {
    // Gives null when the item is absent, hidden or does not report itself as a table.
    // cellsByPosition turns that null into an empty list of rows, so tests that wait for cells can
    // poll before the table is there.
    QQuickItem *cells = itemNamed(root, QStringLiteral("statementCells"));
    QAccessibleInterface *table = cells && cells->isVisible() ? QAccessible::queryAccessibleInterface(cells) : nullptr;
    return table && table->role() == QAccessible::Table ? table : nullptr;
}

// The viewer's cells in view by their place on screen, as a screen reader names them: one list
// per row, left to right.
Rows cellsByPosition(QQuickItem *root) {
    // The table's children are filtered by role, so only cells are gathered, and no order is
    // assumed among them: rows and columns are rebuilt from the rectangles alone. That makes the
    // result follow what is drawn, also after a sort or a scroll.
    QList<QAccessibleInterface *> cells;
    if (QAccessibleInterface *table = viewerTable(root))
        for (int i = 0; i < table->childCount(); ++i)
            if (QAccessibleInterface *cell = table->child(i); cell && cell->role() == QAccessible::Cell)
                cells << cell;
    // Top to bottom first, then left to right, so that cells of one row end up next to each other
    // for the grouping below.
    std::sort(cells.begin(), cells.end(), [](QAccessibleInterface *a, QAccessibleInterface *b) {
        return a->rect().y() != b->rect().y() ? a->rect().y() < b->rect().y() : a->rect().x() < b->rect().x();
    });
    Rows rows;
    int lastY = -1;
    for (QAccessibleInterface *cell : cells) {
        // A new row starts whenever y changes. Cells at y 100, 100 and 130 give one list of two
        // names and one list of one. The comparison is exact, so it counts on the cells of a row
        // sharing the same y.
        if (rows.isEmpty() || cell->rect().y() != lastY)
            rows << QStringList();
        rows.last() << cell->text(QAccessible::Name);
        lastY = cell->rect().y();
    }
    return rows;
}

// A missing key yields an empty object or array at each step, so a log entry of another shape
// comes out as an empty array and fails the caller's size check.
QJsonArray contentsOf(const QJsonObject &logEntry) {
    return logEntry.value(QStringLiteral("body")).toObject().value(QStringLiteral("contents")).toArray();
}
} // namespace

// Holds the state the test functions share. openSettings must have succeeded before any helper
// that reads m_window is used, because it is what sets the window.
class TstSettingsScreens : public QObject {
    Q_OBJECT
    LocalBackend m_backend;
    // Declared before the engine so that it is destroyed after it, the same order cleanup keeps by
    // hand.
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Not owned: the window belongs to the engine that loaded it and dies with it, so this is set
    // to null wherever the engine is reset.
    QQuickWindow *m_window = nullptr;

    AppRouter *router() const { return m_app->container().routerProvider(); }
    // Searches the whole window and returns null when nothing matches, which the tests use to show
    // that something is gone, such as "Navigation" while a page covers the shell.
    QQuickItem *find(const QString &name) const { return ui::findByName(m_window->contentItem(), name); }

    // Start-up's backend steps: the client initialised and signed in with the service account.
    bool connectBackend(AppServices &services) {
        SupabaseClient &client = services.supabase();
        // Three states are needed: no value while the calls are under way, false after a failure,
        // true once signed in. A plain bool could not tell "not yet" from "failed".
        std::optional<bool> signedIn;
        // Sign-in is started from the callback of initialize, since it needs a client that is
        // ready. A failed initialisation sets false at once, so the wait below ends early and does
        // not run out its time.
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
        // qWaitFor keeps the event loop turning so the callbacks can arrive. The value is read
        // only if the wait succeeded, so a timeout returns false without touching an empty
        // optional.
        return QTest::qWaitFor([&] { return signedIn.has_value(); }, 15000) && *signedIn;
    }

    // The caller owns the engine and has to keep it for as long as it uses the window.
    // darkThemeSurvivesARestart calls this a second time for its second application.
    std::unique_ptr<QQmlApplicationEngine> load() {
        auto engine = std::make_unique<QQmlApplicationEngine>();
        // Has to come before load, because the QML's imports are resolved and its bindings first
        // evaluated while the file loads.
        prepareQmlEngine(*engine);
        engine->load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
        return engine;
    }

    // The real MainApp on the store holding `profile`, on the settings screen.
    bool openSettings(const InfoState &profile) {
        // The given function ignores the old state, so the profile replaces it whole. This happens
        // before the QML is loaded, so the screens start out with the profile already in the
        // store.
        m_app->container().infoProvider()->setState([&](const InfoState &) { return profile; });
        m_engine = load();
        m_window = ui::mainWindow(*m_engine);
        if (!m_window)
            return false;
        // The router takes the route's name here but reports a path: after this call location()
        // reads "/settings". The page is then waited for, as navigation need not have built it by
        // the time go returns.
        router()->go(QStringLiteral("SettingsPage"));
        return ui::waitForObjectName(m_window, QStringLiteral("SettingsPage")) != nullptr;
    }

    // Label and value texts of the profile card, top to bottom.
    QStringList profileCard() const {
        // Labels and values alternate, so a label sits at an even index with its value right after
        // it. The exception is a profile with a statement, where the last label stands alone
        // because the "View" button takes the value's place.
        return shownTexts(find(QStringLiteral("User Information")), QAccessible::StaticText);
    }

    // Opens the viewer through "View" and returns the viewer page.
    QQuickItem *viewStatement() {
        if (!ui::press(find(QStringLiteral("View"))))
            return nullptr;
        return ui::waitForObjectName(m_window, QStringLiteral("CSVViewPage"));
    }

    // This is the item that scrolls, read through contentX, contentY and contentWidth. The cells
    // belong to another item, "statementCells", which viewerTable looks up.
    QQuickItem *statementTable() const {
        return itemNamed(m_window->contentItem(), QStringLiteral("statementTable"));
    }

    // Asks the assistant `question` and waits for the reply; the requests the backend received for it
    // (none when no reply ended).
    QList<QJsonObject> ask(const QString &question) {
        // Marks the log before the question goes out, so that requests made earlier, such as those
        // of signing in, are not counted as part of the answer.
        m_backend.markLog();
        ConversationNotifier *conversation = m_app->container().conversationProvider();
        // The spy is connected before the message is sent, so it is already listening when the
        // wait begins to process events.
        QSignalSpy ended(conversation, &ConversationNotifier::replyEnded);
        conversation->sendMessage(question);
        if (!ended.wait(15000))
            return {};
        return m_backend.requests(QStringLiteral("/v1beta/"));
    }

    // The viewer's column headings in view, left to right, as a screen reader names them (they are
    // buttons that sort).
    QStringList headingNames() const {
        // If the row does not exist, collect adds nothing and the result is an empty list. Tests
        // can therefore poll this while the viewer is still being built.
        QQuickItem *row = find(QStringLiteral("Column headings"));
        QList<QQuickItem *> items;
        collect(row, QAccessible::Button, items);
        // Headings scrolled out of the row's view are not in view.
        const QRectF shown = row ? row->mapRectToScene(QRectF(0, 0, row->width(), row->height())) : QRectF();
        // A heading that is partly in view is kept. With a row spanning x 0 to 800, a heading from
        // 750 to 900 stays and one from 800 to 950 goes, since touching edges do not count as
        // overlap.
        items.removeIf([&shown](QQuickItem *item) {
            return !shown.intersects(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
        });
        // Sorted by place on screen, because the order of the items in the tree need not be the
        // order of the columns.
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({}).x() < b->mapToScene({}).x();
        });
        QStringList names;
        for (QQuickItem *item : items)
            names << ui::accessibleName(item);
        return names;
    }

    // Returns an empty text when there is no footer, so a comparison reports a plain mismatch.
    QString footer() const {
        QQuickItem *item = itemNamed(m_window->contentItem(), QStringLiteral("statementFooter"));
        return item ? ui::accessibleName(item) : QString();
    }

    // Types `text` into the viewer's filter field.
    bool filterRows(const QString &text) {
        // Real key presses are sent so that the field reacts as it does to a user. An empty text
        // sends no keys and leaves the field cleared, which is how a test takes the filter off
        // again.
        QQuickItem *field = find(QStringLiteral("Filter rows"));
        if (!field)
            return false;
        // Keys add to what the field holds, so the text of an earlier call has to go first.
        field->setProperty("text", QString());
        field->forceActiveFocus();
        // toLatin1 limits the text to Latin-1 characters; anything else would be sent as a null
        // character.
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
        // Confirms that every key arrived. If the focus had gone elsewhere, the texts would differ
        // and the caller's check would fail here, before it looks at the rows.
        return field->property("text").toString() == text;
    }

private slots:
    // Runs once, ahead of the first init, so the backend is up and its environment exported before
    // any TestApp is built.
    void initTestCase() {
        QVERIFY(m_backend.start());
        m_backend.exportEnvironment();
    }

    // Runs before each test function and again before each data row. The reset also has to undo
    // what a test set through control: assistantPageShowsTheModel needs the retired model back
    // that the tests before it took off the list.
    void init() {
        QVERIFY(m_backend.reset());
        m_app = std::make_unique<TestApp>();
        QVERIFY(connectBackend(m_app->services()));
    }

    // Runs after a failed test too. The engine goes first because its QML objects use the
    // notifiers in the application's container, and the window pointer is cleared as its window
    // went with the engine.
    void cleanup() {
        m_engine.reset();
        m_window = nullptr;
        m_app.reset();
    }

    // The two kinds of account show different rows: an asset account has "Bank Account Type", a
    // liability account has "Account Name" and "Account Category" in its place.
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
        // The list ends on a label without a value: with a statement stored, the card shows a
        // button there and no text.
        QTest::newRow("bank account with statement")
            << withStatement(QStringLiteral("Date,Amount\n01/02,5"))
            << QStringList{"Name",         "Ben",          "User Account Type",
                           "Business",     "Bank Account", "Liability",
                           "Account Name", "Company Card", "Account Category",
                           "Credit Card",  "Statement CSV"}
            << true;
        // Starts from the full profile and takes out two fields. The missing name reads "N/A",
        // while the missing statement brings back the "Haven't uploaded yet" text and removes
        // "View".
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
        // Checks both directions: the button is there with a statement and absent without one.
        QCOMPARE(find(QStringLiteral("View")) != nullptr, offersView);
        QVERIFY(find(QStringLiteral("Quorvane by Ravlox")));
        QVERIFY(find(QStringLiteral("Navigation"))); // inside the home shell
    }

    void viewer_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<Rows>("cells");
        // The comma inside the quotes belongs to the cell and the quotes themselves are not shown,
        // so the second row still has three cells.
        QTest::newRow("codec rows")
            << "Date,Description,Amount\n12/24/2024,Amazon,42\n12/25/2024,\"Shop, Inc\",-45.5"
            << QStringList{"Date", "Description", "Amount"}
            << Rows{{"12/24/2024", "Amazon", "42"}, {"12/25/2024", "Shop, Inc", "-45.5"}};
        // A statement with a header line alone still shows its headings, unlike the fully empty
        // text in emptyStatement.
        QTest::newRow("header only") << "Date,Amount" << QStringList{"Date", "Amount"} << Rows{};
        // Cells show the value that was read and not the characters in the file: 12.50 is a number
        // and shows as 12.5, while 01/02 stays as written and null shows as the word.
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
        // The headings and cells are polled, because they may appear some time after the page
        // itself.
        QTRY_COMPARE(headingNames(), headings);
        QTRY_COMPARE(cellsByPosition(m_window->contentItem()), cells);
        // A table that fits shows no sideways scroll bar.
        QQuickItem *sideways = find(QStringLiteral("Scroll sideways"));
        QVERIFY(sideways);
        QTest::qWait(400); // a bar that is on fades in over 250 ms
        // The bar item exists whether or not it is needed, so finding it proves nothing. What
        // tells is the opacity of its contentItem, the part that would have faded in by now.
        QCOMPARE(sideways->property("contentItem").value<QQuickItem *>()->opacity(), 0.0);

        // Back returns to settings inside the same shell.
        QVERIFY(ui::press(find(QStringLiteral("Back"))));
        QTRY_COMPARE(router()->location(), "/settings");
        QVERIFY(ui::waitForObjectName(m_window, QStringLiteral("SettingsPage")));
        QVERIFY(find(QStringLiteral("Navigation")));
    }

    // A heading sorts by its column: numbers by value, dates by date, text without regard to case;
    // the third press goes back to the file's order. The heading's name says how it sorts.
    void viewerSorts_data() {
        QTest::addColumn<QStringList>("presses"); // headings pressed, by the name each has then
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<Rows>("cells");
        // The values are picked so that sorting them as plain text gives another order. As text
        // the amounts run -45.5, 100, 42, by value -45.5, 42, 100. As text 01/05/2025 comes first
        // among the dates, by date it comes last.
        const Rows fileOrder{{"12/24/2024", "Amazon", "42"}, {"01/05/2025", "shop", "-45.5"}, {"11/02/2024", "Cafe", "100"}};
        QTest::newRow("dates as dates")
            << QStringList{"Date"} << QStringList{"Date, sorted ascending", "Description", "Amount"}
            << Rows{fileOrder[2], fileOrder[0], fileOrder[1]};
        QTest::newRow("numbers as numbers")
            << QStringList{"Amount"} << QStringList{"Date", "Description", "Amount, sorted ascending"}
            << Rows{fileOrder[1], fileOrder[0], fileOrder[2]};
        QTest::newRow("second press descends")
            << QStringList{"Amount", "Amount, sorted ascending"}
            << QStringList{"Date", "Description", "Amount, sorted descending"}
            << Rows{fileOrder[2], fileOrder[0], fileOrder[1]};
        QTest::newRow("third press: file order")
            << QStringList{"Amount", "Amount, sorted ascending", "Amount, sorted descending"}
            << QStringList{"Date", "Description", "Amount"} << fileOrder;
        QTest::newRow("text without case")
            << QStringList{"Description"} << QStringList{"Date", "Description, sorted ascending", "Amount"}
            << Rows{fileOrder[0], fileOrder[2], fileOrder[1]};
        // Amount descending and Date ascending put these three rows in the same order, so the
        // headings are what show that the sort has moved to Date and that Amount has lost its
        // mark.
        QTest::newRow("another column starts ascending")
            << QStringList{"Amount", "Amount, sorted ascending", "Date"}
            << QStringList{"Date, sorted ascending", "Description", "Amount"}
            << Rows{fileOrder[2], fileOrder[0], fileOrder[1]};
    }
    void viewerSorts() {
        QFETCH(QStringList, presses);
        QFETCH(QStringList, headings);
        QFETCH(Rows, cells);
        QVERIFY(openSettings(withStatement(
            QStringLiteral("Date,Description,Amount\n12/24/2024,Amazon,42\n01/05/2025,shop,-45.5\n11/02/2024,Cafe,100"))));
        QVERIFY(viewStatement());
        // Makes sure the headings are there in their unsorted form before the first press.
        QTRY_COMPARE(headingNames(), (QStringList{"Date", "Description", "Amount"}));
        for (const QString &heading : presses) {
            // Pressing a heading changes its name, so waiting for the next name in the list also
            // waits until the press before it has taken effect. On failure the message gives the
            // name that did not appear.
            QQuickItem *button = ui::waitForName(m_window, heading);
            QVERIFY2(button, qPrintable(heading));
            QVERIFY(ui::press(button));
        }
        QTRY_COMPARE(headingNames(), headings);
        QTRY_COMPARE(cellsByPosition(m_window->contentItem()), cells);
    }

    // The footer counts the rows shown and sums the numeric columns over them; the filter keeps
    // the rows holding its text; numbers align to the end; the headings are reached and pressed
    // with the keyboard.
    void viewerFiltersAndSums() {
        QVERIFY(openSettings(withStatement(QStringLiteral(
            "Date,Description,Amount,Count\n12/24/2024,Amazon,42,1\n01/05/2025,Shop,-45.5,2\n11/02/2024,Cafe,100,null"))));
        QVERIFY(viewStatement());
        // The sums are 42 - 45.5 + 100 = 96.5 and 1 + 2 = 3; the null in Count adds nothing. Date
        // and Description hold no numbers and are left out of the footer.
        QTRY_COMPARE(footer(), "3 rows · Sum of Amount: 96.5 · Sum of Count: 3");
        QStringList alignedToTheEnd;
        // The cells are drawn by one item and are not items of their own, so their geometry has to
        // be asked from it through its invokable methods.
        QQuickItem *drawn = itemNamed(m_window->contentItem(), QStringLiteral("statementCells"));
        QVERIFY(drawn);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                QRectF box, text;
                QString name;
                QMetaObject::invokeMethod(drawn, "cellRect", Q_RETURN_ARG(QRectF, box), Q_ARG(int, row), Q_ARG(int, column));
                QMetaObject::invokeMethod(drawn, "textRect", Q_RETURN_ARG(QRectF, text), Q_ARG(int, row), Q_ARG(int, column));
                QMetaObject::invokeMethod(drawn, "cellText", Q_RETURN_ARG(QString, name), Q_ARG(int, row), Q_ARG(int, column));
                // Also catches a call that did not go through: both rectangles would then still be
                // null, and a null rectangle contains nothing.
                QVERIFY(box.contains(text));
                // Aligned to the end means a gap on the left and none on the right. The gap is
                // required so that a text filling its whole cell is not counted.
                if (text.left() > box.left() && qFuzzyCompare(text.right(), box.right()))
                    alignedToTheEnd << name;
            }
        }
        // Sorted as text to make the comparison independent of row and column order, hence 100
        // before 2. The null is on the list because it stands in the numeric Count column and is
        // aligned like its numbers.
        std::sort(alignedToTheEnd.begin(), alignedToTheEnd.end());
        QCOMPARE(alignedToTheEnd, (QStringList{"-45.5", "1", "100", "2", "42", "null"}));

        // Upper case on purpose: the row holds "Shop", so the filter has to ignore case to find
        // it.
        QVERIFY(filterRows(QStringLiteral("SHOP")));
        QTRY_COMPARE(cellsByPosition(m_window->contentItem()),
                     (Rows{{"01/05/2025", "Shop", "-45.5", "2"}}));
        QCOMPARE(footer(), "1 of 3 rows · Sum of Amount: -45.5 · Sum of Count: 2");
        QVERIFY(filterRows(QStringLiteral("nothing like it")));
        QVERIFY(ui::waitForName(m_window, QStringLiteral("No row holds this text.")));
        // With no rows left the sums stay in the footer as zero, written 0.0 for Amount, which
        // holds a fraction, and 0 for Count, which holds whole numbers.
        QCOMPARE(footer(), "0 of 3 rows · Sum of Amount: 0.0 · Sum of Count: 0");
        // An empty filter brings all three rows and the first sums back. It also leaves the focus
        // in the field, which is where the Tab below starts from.
        QVERIFY(filterRows(QString()));
        QTRY_COMPARE(footer(), "3 rows · Sum of Amount: 96.5 · Sum of Count: 3");

        // Tab from the filter field reaches the first heading; Space and Return sort by it.
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_COMPARE(ui::accessibleName(m_window->activeFocusItem()), "Date");
        QTest::keyClick(m_window, Qt::Key_Space);
        // The focus has to stay on the same heading while its name changes, or the Return that
        // follows would not reach it.
        QTRY_COMPARE(ui::accessibleName(m_window->activeFocusItem()), "Date, sorted ascending");
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(headingNames(), (QStringList{"Date, sorted descending", "Description", "Amount", "Count"}));
        // Descending by date puts the 2025 row on top. value(0) gives an empty default when no
        // cells are there yet, so the check can be polled without an index out of range.
        QTRY_COMPARE(cellsByPosition(m_window->contentItem()).value(0).value(0), "01/05/2025");
    }

    // "Month at a glance" beside "View" opens the page over the shell; it finds the date and amount
    // columns and shows each month's money in and out and the largest money out.
    void monthAtAGlance() {
        // Coffee Corner appears in both months and one description holds a comma, so the page has
        // to add up across months and keep quoted cells in one piece.
        QVERIFY(openSettings(withStatement(QStringLiteral(
            "Date,Description,Amount\n01/05/2024,Coffee Corner,-4.75\n01/15/2024,Payroll,2500\n"
            "02/14/2024,\"Rent, February\",-1200\n02/20/2024,Coffee Corner,-5.25"))));
        QVERIFY(ui::press(find(QStringLiteral("Month at a glance"))));
        QVERIFY(ui::waitForObjectName(m_window, QStringLiteral("StatementGlancePage")));
        QCOMPARE(router()->location(), "/settings/glance");
        QVERIFY(!find(QStringLiteral("Navigation")));
        // The first line is waited for and the others are then read directly. January has 2500 in
        // and 4.75 out; February has 1200 + 5.25 = 1,205.25 out and nothing in.
        QVERIFY(ui::waitForName(m_window, QStringLiteral("Jan 2024: money in 2,500.00, money out 4.75")));
        QVERIFY(find(QStringLiteral("Feb 2024: money in 0.00, money out 1,205.25")));
        QVERIFY(find(QStringLiteral("Rent, February: money out 1,200.00")));
        // This total runs over the whole statement and not over one month: 4.75 from January and
        // 5.25 from February make 10.00.
        QVERIFY(find(QStringLiteral("Coffee Corner: money out 10.00")));
        // The role is checked as well as the name, since more than one item can answer to the same
        // name and only the drop-down has currentText and popup.
        const auto choice = [this](const QString &name) -> QQuickItem * {
            for (QQuickItem *item : ui::findAllByName(m_window->contentItem(), name))
                if (roleOf(item) == QAccessible::ComboBox)
                    return item;
            return nullptr;
        };
        QCOMPARE(choice(QStringLiteral("Date column"))->property("currentText").toString(), "Date");
        QCOMPARE(choice(QStringLiteral("Amount column"))->property("currentText").toString(), "Amount");
        // No column of its own for money out was found, so the sign of the amount decides:
        // negative amounts are money out.
        QCOMPARE(choice(QStringLiteral("Money out column"))->property("currentText").toString(),
                 "None (signed amounts)");

        // Another date column: nothing reads as dates there, and the page says so.
        QQuickItem *dates = choice(QStringLiteral("Date column"));
        ui::click(dates);
        QObject *popup = dates->property("popup").value<QObject *>();
        // The entries are searched for after the list has opened fully, so that they exist and can
        // be pressed.
        QTRY_VERIFY(popup->property("opened").toBool());
        QQuickItem *description = nullptr;
        // Leaves out drop-downs that show this same text and items that are hidden. If several
        // remain, the last one is taken.
        for (QQuickItem *item : ui::findAllByName(m_window->contentItem(), QStringLiteral("Description")))
            if (roleOf(item) != QAccessible::ComboBox && item->isVisible())
                description = item;
        QVERIFY(description);
        QVERIFY(ui::press(description));
        QVERIFY(ui::waitForName(m_window,
                                QStringLiteral("No row has both a date and an amount in the chosen columns.")));
        // The message alone is not enough: the figures worked out from the former date column must
        // be gone as well.
        QVERIFY(!find(QStringLiteral("Jan 2024: money in 2,500.00, money out 4.75")));

        QVERIFY(ui::press(find(QStringLiteral("Back"))));
        QTRY_COMPARE(router()->location(), "/settings");
    }

    // A statement text without any row says so instead of showing an empty table.
    void emptyStatement() {
        // The statement is stored but empty, so "View" is still offered and the viewer has to deal
        // with it.
        QVERIFY(openSettings(withStatement(QString())));
        QVERIFY(viewStatement());
        QVERIFY(ui::waitForName(m_window, QStringLiteral("This statement has no rows.")));
        QVERIFY(!find(QStringLiteral("Column headings")));
    }

    // A statement wider than the window scrolls sideways by dragging its scroll bar, headings
    // along; only the cells in view exist, however long the statement.
    void wideStatementScrollsSideways() {
        // Builds 30 columns by 10,000 rows, which is 300,000 cells. Each value names its column
        // and row, so any cell read back tells which part of the table is in view.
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
        // Makes sure there is plenty to scroll before the scrolling is tested: the content must be
        // more than twice as wide as the view.
        QTRY_VERIFY(table->property("contentWidth").toReal() > 2 * table->width());
        QAccessibleInterface *cells = viewerTable(m_window->contentItem());
        QVERIFY(cells);
        // The lower bound shows that there are cells at all, the upper one that they are made for
        // the view and not for all 300,000 values.
        QVERIFY2(cells->childCount() > 0 && cells->childCount() < 400, qPrintable(QString::number(cells->childCount())));

        QQuickItem *headings = find(QStringLiteral("Column headings"));
        QVERIFY(headings);
        const QStringList headingsBefore = headingNames();
        QVERIFY(headingsBefore.contains("Column number 0"));

        // The keys scroll down: the cells in view are later rows.
        QCOMPARE(cellsByPosition(m_window->contentItem()).value(0).value(0), "value 0 of row 0");
        // Page Down and Home go to the item with the focus, so the table has to hold it first.
        table->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_PageDown);
        QTRY_VERIFY(table->property("contentY").toReal() > 0);
        QTRY_VERIFY(cellsByPosition(m_window->contentItem()).value(0).value(0) != "value 0 of row 0");
        // Being different from row 0 would also be true of an empty text, so this makes sure that
        // a real cell of the first column stands there.
        QVERIFY(cellsByPosition(m_window->contentItem()).value(0).value(0).startsWith("value 0 of row "));
        QTest::keyClick(m_window, Qt::Key_Home);
        QTRY_COMPARE(cellsByPosition(m_window->contentItem()).value(0).value(0), "value 0 of row 0");

        QQuickItem *bar = find(QStringLiteral("Scroll sideways"));
        QVERIFY(bar);
        QVERIFY(ui::isShown(bar));
        QCOMPARE(table->property("contentX").toReal(), 0.0);
        // With contentX at 0 the handle lies at the left end of the bar, so a point 10 pixels in
        // and half way down is on it.
        const QPointF grip = bar->mapToScene(QPointF(10, bar->height() / 2));
        QTest::mousePress(m_window, Qt::LeftButton, {}, grip.toPoint());
        // Ten moves of 30 pixels make a drag of 300 pixels, with the button held down between the
        // press and the release.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_window, (grip + QPointF(step * 30, 0)).toPoint());
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, (grip + QPointF(300, 0)).toPoint());
        // The handle travels less far than the content it stands for. As the content is over twice
        // as wide as the view, 300 pixels on the bar move it by more than 300.
        QTRY_VERIFY(table->property("contentX").toReal() > 300);
        // The headings scroll in an item of their own, so its offset has to follow the table's or
        // the headings would stand over the wrong columns.
        QTRY_COMPARE(headings->property("contentX").toReal(), table->property("contentX").toReal());
        // Columns that were out of view are shown now, headings included.
        const QStringList headingsAfter = headingNames();
        QVERIFY(std::any_of(headingsAfter.begin(), headingsAfter.end(),
                            [&](const QString &h) { return !headingsBefore.contains(h); }));
    }

    // "Dark" recolours the open screens at once and is what the next start shows.
    void darkThemeSurvivesARestart() {
        // Set outright so that the test begins from a known theme, whatever the default is.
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
        // The window's colour is polled, since the repaint may come after the preference has
        // changed. The label's colour is compared too, to show that items already on screen
        // follow.
        QTRY_VERIFY(m_window->color().lightness() < light.lightness());
        QVERIFY(nameLabel->property("color").value<QColor>() != lightText);
        QCOMPARE(choice->property("displayText").toString(), "Dark");
        // Kept by value, because the window it comes from is about to be destroyed.
        const QColor dark1 = m_window->color();

        // A second program on the same store file starts dark.
        m_engine.reset();
        m_window = nullptr;
        std::unique_ptr<AppServices> services = m_app->reopen();
        // Opens the same directory as the first run, so the theme must come back from what that
        // run wrote. The second set of services has to be signed in like the first, hence the
        // connectBackend call below.
        services->store().initialize(services->storeDirectory());
        QVERIFY(connectBackend(*services));
        {
            AppContainer restarted(*services);
            // load takes no container, so the QML can reach this one only through the shared
            // instance, which must therefore be switched before the engine is made.
            AppContainer::setInstance(&restarted);
            auto engine = load();
            QQuickWindow *window = ui::mainWindow(*engine);
            QVERIFY(window);
            // Compared without waiting: a window that opened light and turned dark a moment later
            // would fail.
            QCOMPARE(window->color(), dark1); // from the first frame on
            restarted.routerProvider()->go(QStringLiteral("SettingsPage"));
            QVERIFY(ui::waitForObjectName(window, QStringLiteral("SettingsPage")));
            QStringList shownChoices;
            for (QQuickItem *item : ui::findAllByName(window->contentItem(), QStringLiteral("Theme")))
                if (roleOf(item) == QAccessible::ComboBox)
                    shownChoices << item->property("displayText").toString();
            QCOMPARE(shownChoices, QStringList{"Dark"});
            // The engine is taken down while the container its QML uses still exists; the
            // container goes at the end of this block.
            engine.reset();
        }
        // Points the shared instance back to the test's own container, as the second one has just
        // been destroyed.
        AppContainer::setInstance(&m_app->container());
    }

    // Both rows run the same steps and expect the same outcome; the flag only selects how the
    // drop-down is operated.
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
            // Focus is given with the reason a Tab press would have, so that the control behaves
            // as it does for a keyboard user. The key must wait until the focus has really
            // arrived.
            choice->forceActiveFocus(Qt::TabFocusReason);
            QTRY_VERIFY(choice->hasActiveFocus());
            QTest::keyClick(m_window, Qt::Key_Return);
        }
        QTRY_VERIFY(popup->property("opened").toBool());
        // Opening the list must not choose anything by itself.
        QCOMPARE(m_app->container().preferencesProvider()->themeMode(), ThemeChoice::Light);
        if (screenReader) {
            QQuickItem *dark = ui::waitForName(m_window, QStringLiteral("Dark"));
            QVERIFY(dark);
            QVERIFY(ui::press(dark));
        } else {
            // One step down from the current entry, "Light", has to land on "Dark"; this depends
            // on the order of the entries.
            QTest::keyClick(m_window, Qt::Key_Down);
            QTest::keyClick(m_window, Qt::Key_Return);
        }
        QTRY_COMPARE(m_app->container().preferencesProvider()->themeMode(), ThemeChoice::Dark);
        // Waits on visible and not on opened, because opened already turns false when the closing
        // transition starts, while visible holds until the list is gone.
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

        // The answers are changed in the store while the pager is open, so the test covers the way
        // back to settings and not typing into the pager. The function gets a copy of the state
        // and returns the one to store.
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
        // Index 6 is the fourth label of an asset profile, after Name, User Account Type and Bank
        // Account with their values.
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

        // The buttons count from 1 and the list from 0, so message 3 is shown[2].
        QVERIFY(ui::press(ui::findByName(page, QStringLiteral("Copy message 3"))));
        QCOMPARE(QGuiApplication::clipboard()->text(), shown[2]);

        const QList<QJsonObject> requests = ask(QStringLiteral("How much did I spend?"));
        QCOMPARE(requests.size(), 1);
        const QJsonArray contents = contentsOf(requests.first());
        // Also nineteen, but made up differently from the page: the eighteen priming turns and,
        // last, the question itself. The comparison therefore stops after eighteen.
        QCOMPARE(contents.size(), 19);
        QStringList sent;
        for (qsizetype i = 0; i < 18; ++i)
            sent << ConversationEntry::fromJson(contents[i].toObject()).text();
        // Compares the texts in order, so a turn that was moved, left out or altered on either
        // side fails.
        QCOMPARE(shown, sent);
    }

    // A statement stored with full card numbers: Settings offers to mask them; pressing it stores the
    // statement with only those cells rewritten, the offer goes, and the viewer and the assistant's
    // request (over HTTP) hold the masked form only.
    void maskTheStoredStatement() {
        // Four bullets and a space, which take the place of all but the last four digits of the
        // card number.
        const QString dots = QStringLiteral("\u2022\u2022\u2022\u2022 ");
        QVERIFY(m_backend.control({{"geminiRetiredModels", QJsonArray()}}));
        // The code 007 shows that the other cells keep their written form: it must be stored again
        // as 007 and not as the number 7.
        QVERIFY(openSettings(withStatement(QStringLiteral("Date,Card,Code\n12/24/2024,4111111111111111,007"))));
        const QString offer = QStringLiteral("Mask card numbers in the stored statement");
        QVERIFY(ui::waitForName(m_window, offer));
        QVERIFY(ui::press(find(offer)));
        QTRY_VERIFY(!find(offer));
        const QString masked = QStringLiteral("Date,Card,Code\n12/24/2024,") + dots + QStringLiteral("1111,007");
        QCOMPARE(m_app->container().infoProvider()->state().statementCsv, std::optional(masked));

        QQuickItem *page = viewStatement();
        QVERIFY(page);
        // The viewer shows 7 here although 007 is stored, because it displays the value as read.
        QTRY_COMPARE(cellsByPosition(m_window->contentItem()),
                     (Rows{{"12/24/2024", dots + QStringLiteral("1111"), "7"}}));

        const QList<QJsonObject> requests = ask(QStringLiteral("Which card did I use?"));
        QCOMPARE(requests.size(), 1);
        // The whole request is turned into text so that the number is searched for everywhere in
        // it and not just in the turn with the statement. toJson writes the bullets as plain
        // UTF-8, so the masked form can be found the same way.
        const QString body = QString::fromUtf8(QJsonDocument(requests.first()).toJson());
        QVERIFY(!body.contains(QStringLiteral("4111111111111111")));
        QVERIFY(body.contains(dots + QStringLiteral("1111")));
    }

    // The page names the model the messages go to, and follows it when the service no longer
    // offers the first one and a replacement takes over.
    void assistantPageShowsTheModel() {
        // The retired models are not cleared here as in the two tests above, so the first model is
        // refused and the replacement has to step in.
        QVERIFY(openSettings(withStatement(QStringLiteral("Date,Amount\n01/02,5"))));
        QVERIFY(ui::press(find(QStringLiteral("What the assistant receives"))));
        QQuickItem *page = ui::waitForObjectName(m_window, QStringLiteral("AssistantContextPage"));
        QVERIFY(page);
        QVERIFY(ui::findByName(page, QStringLiteral("Model: models/gemini-1.5-pro-latest.")));

        ConversationNotifier *conversation = m_app->container().conversationProvider();
        QSignalSpy ended(conversation, &ConversationNotifier::replyEnded);
        conversation->sendMessage(QStringLiteral("How much did I spend?"));
        QVERIFY(ended.wait(15000));
        // The signal's first argument must be true: the question was answered in spite of the
        // change of model.
        QVERIFY(ended.first().first().toBool());
        // The page writes the day of the change in UTC, so the expected date is formed in UTC too
        // and does not depend on the machine's time zone.
        const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
        QVERIFY(ui::waitForName(
            m_window, QStringLiteral("Model: Gemini Pro Latest (models/gemini-pro-latest), chosen on "
                                     "%1 because models/gemini-1.5-pro-latest is no longer offered.")
                          .arg(today)));
    }
};

// Supplies main with the application object that windows, clipboard and accessibility need. The
// moc output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TstSettingsScreens)
#include "tst_settings_screens.moc"
