/*
 * Checks the models that turn the stored profile, its CSV statement and the theme choice into the
 * rows and texts shown. Tests that need live state create a TestApp, take the notifiers from its
 * container, hand them to a model and then change the profile through setState. They compare the
 * model's contents and count its signals, so both the result and the way it was announced are
 * fixed. The other tests call static functions or fill a CsvTableModel directly. Two constant
 * profiles, one with a bank account and one without, serve as the starting points.
 */
#include "app/app_container.h"
#include "assistant/conversation_texts.h"
#include "core/string_extensions.h"
#include "profile/info_notifier.h"
#include "profile/preferences_notifier.h"
#include "profile_builder.h"
#include "settings/assistant_context_model.h"
#include "settings/settings_model.h"
#include "statement/csv_service.h"
#include "statement/csv_table_model.h"
#include "statement/statement_view_model.h"
#include "test_app.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {
using Rows = QList<QStringList>;

// A student without a bank account, interested in liabilities.
const InfoState withoutBankAccount = ProfileBuilder()
                                         .accountType(SupabaseCustomerType::student)
                                         .bankAccounts(BankAccounts::liability)
                                         .bankAccountType(BankAccountType::checking);

// Ben's business asset account, with a one-row statement.
const InfoState withBankAccount =
    ProfileBuilder()
        .name(QStringLiteral("Ben"))
        .accountType(SupabaseCustomerType::business)
        .bankAccount(BankAccountTypeLevel5::accumulatedDepletion, QStringLiteral("Operations"),
                     QStringLiteral("Date,Amount\n01/02,5"));

// Label and value alternate in one flat list, so a single comparison covers the texts, their
// pairing and the order of the rows.
QStringList flatten(const QList<ProfileRow> &rows) {
    QStringList out;
    for (const ProfileRow &r : rows)
        out << r.label << r.value;
    return out;
}

// Every cell of the model as shown, header texts first.
Rows shown(const CsvTableModel &model) {
    // The header goes in even when the model has no columns, so an empty model gives one empty
    // row, not an empty list.
    Rows out;
    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal).toString();
    out << header;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << model.data(model.index(r, c)).toString();
        out << row;
    }
    return out;
}
} // namespace

// Qt Test runs the private slots as tests, except those ending in _data: such a slot fills the
// table for the test of the same name, which then runs once per row and reads its columns with
// QFETCH. The names in QFETCH must therefore match those given to addColumn.
class TstSettingsModels : public QObject {
    Q_OBJECT

private slots:
    void capitalize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored label") << "asset"
                                      << "Asset";
        QTest::newRow("already capital") << "Insurance Account"
                                         << "Insurance Account";
        QTest::newRow("one letter") << "a"
                                    << "A";
        // Lowering the rest as well would give "Savings"; stored labels must keep their other
        // letters as they are.
        QTest::newRow("rest unchanged") << "sAVINGS"
                                        << "SAVINGS";
        QTest::newRow("accented") << u"\u00e9clair"_qs << u"\u00c9clair"_qs;
        // The capital of U+00DF is the two letters "SS", so two characters become three.
        // Overwriting the first character in place could not give this.
        QTest::newRow("upper form longer") << u"\u00dfa"_qs << "SSa";
        QTest::newRow("digit first") << "401k"
                                     << "401k";
        // This letter takes two UTF-16 units in a QString. Raising the first unit alone would
        // change nothing, so the pair has to be treated as one character.
        QTest::newRow("outside the basic plane") << u"\U00010428x"_qs << u"\U00010400x"_qs;
        QTest::newRow("empty") << ""
                               << "";
    }
    void capitalize() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(StringExtensions::capitalize(text), expected);
    }

    void profileRows_data() {
        QTest::addColumn<InfoState>("profile");
        QTest::addColumn<QStringList>("expected");
        // The profile sets no name, so "Ada" comes from ProfileBuilder. A change of the builder's
        // default name breaks this row.
        QTest::newRow("without bank account")
            << withoutBankAccount
            << QStringList{"Name",         "Ada",       "User Account Type", "Student",
                           "Bank Account", "Liability", "Bank Account Type", "Checking"};
        // The account category is the stored label as it is, small letters included.
        QTest::newRow("with bank account")
            << withBankAccount
            << QStringList{
                   "Name",  "Ben",          "User Account Type", "Business",         "Bank Account",
                   "Asset", "Account Name", "Operations",        "Account Category", "Accumulated depletion"};
        // A default InfoState gets the four rows used without a bank account, with N/A for each
        // missing value.
        QTest::newRow("empty profile")
            << InfoState() << QStringList{"Name",         "N/A", "User Account Type", "N/A",
                                          "Bank Account", "N/A", "Bank Account Type", "N/A"};
        // With both details cleared the five rows remain: the account's kind decides which rows
        // appear, and a missing detail changes just its value to N/A.
        InfoState missing = withBankAccount;
        missing.accountName.reset();
        missing.bankAccountTypeLevel5.reset();
        QTest::newRow("bank account, details missing")
            << missing
            << QStringList{"Name",         "Ben", "User Account Type", "Business", "Bank Account", "Asset",
                           "Account Name", "N/A", "Account Category",  "N/A"};
        // A null QString assigned to the name still counts as a value, so the row shows empty text
        // where a missing name would show N/A.
        InfoState emptyName = withoutBankAccount;
        emptyName.name = QString();
        QTest::newRow("empty name is present")
            << emptyName << QStringList{"Name",         "",          "User Account Type", "Student",
                                        "Bank Account", "Liability", "Bank Account Type", "Checking"};
    }
    void profileRows() {
        QFETCH(InfoState, profile);
        QFETCH(QStringList, expected);
        QCOMPARE(flatten(SettingsModel::profileRows(profile)), expected);
    }

    // A change of values updates rows in place; another set of rows replaces the list. The theme
    // choice ignores positions outside the three choices.
    void settingsModelFollowsTheHolders() {
        // Declared before the model and so destroyed after it, since the model is given notifiers
        // from this container.
        TestApp app;
        InfoNotifier *info = app.container().infoProvider();
        PreferencesNotifier *preferences = app.container().preferencesProvider();
        // setState takes a function from the old state to the new one. This one ignores its
        // argument and so replaces the whole profile.
        info->setState([](const InfoState &) { return withoutBankAccount; });
        SettingsModel model;
        model.setInfo(info);
        model.setPreferences(preferences);
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(!model.hasStatement());

        // The spies start after the set-up, so the counts below leave out the signals sent while
        // the holders were attached.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        info->setState([](InfoState s) {
            s.name = QStringLiteral("Ada Lovelace");
            return s;
        });
        // The name is row 0 and the labels are unchanged, so one dataChanged is enough. A reset
        // here would make views drop their position and selection.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(model.data(model.index(0), SettingsModel::ValueRole).toString(), "Ada Lovelace");
        QCOMPARE(reset.size(), 0);

        // The bank account swaps the account type row for a name and a category row, taking the
        // list from four rows to five, hence the reset.
        info->setState([](const InfoState &) { return withBankAccount; });
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 5);
        QVERIFY(model.hasStatement());

        QSignalSpy theme(&model, &SettingsModel::themeIndexChanged);
        // Positions follow themeChoices(): 0 is System, 1 is Light and 2 is Dark.
        model.chooseTheme(2);
        QCOMPARE(preferences->themeMode(), ThemeChoice::Dark);
        QCOMPARE(model.themeIndex(), 2);
        QCOMPARE(theme.size(), 1);
        // The nearest positions outside 0 to 2 on either side; Dark must survive both.
        model.chooseTheme(-1);
        model.chooseTheme(3);
        QCOMPARE(preferences->themeMode(), ThemeChoice::Dark);
        QCOMPARE(SettingsModel::themeChoices(), (QStringList{"System", "Light", "Dark"}));
    }

    void statementTable_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Rows>("expected");
        QTest::newRow("rows") << "Date,Description,Amount\n12/24/2024,Amazon,42"
                              << Rows{{"Date", "Description", "Amount"}, {"12/24/2024", "Amazon", "42"}};
        QTest::newRow("header only") << "Date,Amount" << Rows{{"Date", "Amount"}};
        // Numbers are shown in a normal form: 12.50 becomes 12.5, 007 becomes 7 and 1e21 becomes
        // 1e+21, while -0.0 keeps its sign and decimal. An empty cell reads "null", the same as
        // the stored word null.
        QTest::newRow("number forms")
            << "Amount,Memo,Code\n12.50,null,007\n-0.0,,1e21"
            << Rows{{"Amount", "Memo", "Code"}, {"12.5", "null", "7"}, {"-0.0", "null", "1e+21"}};
        // The longest row sets the width, here four columns. Cells a row does not have show as "",
        // unlike empty cells that are present, which show "null". The final line break adds no
        // row.
        QTest::newRow("short and long rows")
            << "Date,Amount\n01/02,5,extra,more\n01/03\n"
            << Rows{{"Date", "Amount", "", ""}, {"01/02", "5", "extra", "more"}, {"01/03", "", "", ""}};
        // Quotes inside a cell are plain text; they neither open a quoted field nor get removed.
        QTest::newRow("apostrophe stays in the cell")
            << "Shop,Amount\nBaker's,4\nO'Neil's \"Deli\",5"
            << Rows{{"Shop", "Amount"}, {"Baker's", "4"}, {"O'Neil's \"Deli\"", "5"}};
        QTest::newRow("empty") << "" << Rows{{}};
    }
    // The viewer's table reads the profile's stored statement itself.
    void statementTable() {
        QFETCH(QString, stored);
        QFETCH(Rows, expected);
        TestApp app;
        InfoNotifier *info = app.container().infoProvider();
        info->setState([&](InfoState s) {
            s.statementCsv = stored;
            return s;
        });
        CsvTableModel model;
        model.setProfile(info);
        QCOMPARE(shown(model), expected);
        // Emptiness is about the stored text and not the row count: "Date,Amount" gives no body
        // rows, yet the model is not empty.
        QCOMPARE(model.empty(), stored.isEmpty());
    }

    // The table follows the stored statement: a new one shows at once, and without one the table is
    // empty.
    void statementFollowsTheProfile() {
        TestApp app;
        InfoNotifier *info = app.container().infoProvider();
        // Passing nullopt removes the statement; the other profile fields are kept because the old
        // state is changed and returned.
        const auto store = [info](std::optional<QString> statement) {
            info->setState([&](InfoState s) {
                s.statementCsv = statement;
                return s;
            });
        };
        CsvTableModel model;
        model.setProfile(info);
        QVERIFY(model.empty());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The comma after 12.5 opens a third, empty cell, so the table is three columns wide: that
        // cell shows "null", while the header and the last row are padded with "".
        store(QStringLiteral("Date,Amount\n01/02,12.5,\n01/03,7"));
        QCOMPARE(reset.size(), 1);
        QCOMPARE(shown(model), (Rows{{"Date", "Amount", ""}, {"01/02", "12.5", "null"}, {"01/03", "7", ""}}));
        // Column widths are measured on each column's longest cell, whatever rows are in view.
        QCOMPARE(model.widestText(0), "01/02");
        // The header is not measured: "Amount" is longer than "12.5", yet the cell's text is
        // returned.
        QCOMPARE(model.widestText(1), "12.5");
        QCOMPARE(model.widestText(2), "null");
        // Column 3 is one past the last and gives an empty text.
        QCOMPARE(model.widestText(3), "");
        info->setState([](InfoState s) {
            s.name = QStringLiteral("Ada");
            return s;
        });
        QCOMPARE(reset.size(), 1); // another field changed: the statement is not read again
        store(std::nullopt);
        QVERIFY(model.empty());
        QCOMPARE(model.columnCount(), 0);
    }

    void viewerOrder_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("presses"); // on the first column's heading
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected"); // the first column, as shown
        QTest::addColumn<QString>("footer");
        // The third row has an empty name, shown as "null", and the amounts add up to 15. Apple
        // and apple, like banana and Banana, differ just in case, which shows whether sorting
        // keeps equal texts in file order.
        const QString fruit = QStringLiteral("Name,Amount\nbanana,1\nApple,2\n,3\napple,4\nBanana,5");
        QTest::newRow("text ascending: any case, equal texts in file order, empty last")
            << fruit << 1 << "" << QStringList{"Apple", "apple", "banana", "Banana", "null"}
            << "5 rows · Sum of Amount: 15";
        // Not the ascending list reversed: banana still comes before Banana as in the file, and
        // the empty name stays at the end.
        QTest::newRow("text descending: empty still last")
            << fruit << 2 << "" << QStringList{"banana", "Banana", "Apple", "apple", "null"}
            << "5 rows · Sum of Amount: 15";
        QTest::newRow("third press: file order")
            << fruit << 3 << "" << QStringList{"banana", "Apple", "null", "apple", "Banana"}
            << "5 rows · Sum of Amount: 15";
        // The filter ignores case and keeps amounts 2 and 4, so the footer sums 6 and gives the
        // kept count beside the total.
        QTest::newRow("filtered and sorted")
            << fruit << 2 << "APPLE" << QStringList{"Apple", "apple"} << "2 of 5 rows · Sum of Amount: 6";
        // After folding, é sorts behind z by its character code, so Eve and Zed come first; éclair
        // precedes Émile because c comes before m.
        QTest::newRow("accented capitals fold like their small letters")
            << "Name\nZed\néclair\nÉmile\nEve" << 1 << "" << QStringList{"Eve", "Zed", "éclair", "Émile"}
            << "4 rows";
        // As text, "10" would come before "9".
        QTest::newRow("numbers by value") << "Amount\n9\n10\n-2.5" << 1 << ""
                                          << QStringList{"-2.5", "9", "10"} << "3 rows · Sum of Amount: 16.5";
        QTest::newRow("dates by date") << "Date\n12/01/2024\n02/15/2024\n01/03/2025" << 1 << ""
                                       << QStringList{"02/15/2024", "12/01/2024", "01/03/2025"} << "3 rows";
        // 14 cannot be a month, so the whole column is read day first: 2 January, 1 March, 14
        // March. Read month first, 01/03 would come before 02/01.
        QTest::newRow("dates read day first when one must") << "Date\n14/03/2024\n02/01/2024\n01/03/2024" << 1 << ""
                                                            << QStringList{"02/01/2024", "01/03/2024", "14/03/2024"}
                                                            << "3 rows";
        // An empty first cell does not stop the column from being read as dates, and it sorts
        // last.
        QTest::newRow("empty cells before the dates") << "Date\nnull\n01/03/2025\n12/01/2024" << 1 << ""
                                                      << QStringList{"12/01/2024", "01/03/2025", "null"} << "3 rows";
        // One cell that is no date turns the whole column to text order, where "10/1/2024"
        // precedes "9/1/2024" because 1 comes before 9.
        QTest::newRow("a text among dates: all sort as text")
            << "Date\n9/1/2024\nlater\n10/1/2024" << 1 << "" << QStringList{"10/1/2024", "9/1/2024", "later"}
            << "3 rows";
        QTest::newRow("an impossible date: all sort as text")
            << "Date\n9/1/2024\n02/30/2024\n10/1/2024" << 1 << ""
            << QStringList{"02/30/2024", "10/1/2024", "9/1/2024"} << "3 rows";
    }
    // The viewer's rows: a heading's presses sort its column; the footer counts and sums the rows
    // shown whatever their order.
    void viewerOrder() {
        QFETCH(QString, stored);
        QFETCH(int, presses);
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QFETCH(QString, footer);
        CsvTableModel table;
        table.setTable(CSVService::instance().convertStoredToList(stored));
        StatementViewModel rows;
        rows.setSource(&table);
        rows.setFilterText(filter);
        // Presses on the same column cycle through ascending, descending and file order.
        for (int press = 0; press < presses; ++press)
            rows.sortBy(0);
        QStringList shownColumn;
        for (int row = 0; row < rows.rowCount(); ++row)
            shownColumn << rows.data(rows.index(row, 0)).toString();
        QCOMPARE(shownColumn, expected);
        QCOMPARE(rows.footerText(), footer);
    }

    // The page's texts are the engine's priming turns for the current profile, and follow it.
    void assistantContextFollowsTheProfile() {
        TestApp app;
        InfoNotifier *info = app.container().infoProvider();
        info->setState([](const InfoState &) { return withBankAccount; });
        AssistantContextModel model;
        model.setInfo(info);
        QCOMPARE(model.entries(), ConversationTexts::primingHistory(info->state()));
        // Rows run from 0 to 17, which makes 18 the first position outside the list in the copy
        // check below.
        QCOMPARE(model.rowCount(), 18);
        QCOMPARE(model.data(model.index(0), AssistantContextModel::HeadingRole).toString(), "Sent as you");
        QCOMPARE(model.data(model.index(1), AssistantContextModel::HeadingRole).toString(),
                 "Sent as the assistant's answer");

        // Only the statement and profile turns change with the profile.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Every other turn must stay silent: exactly two signals are expected, for rows 2 and 4.
        info->setState([](const InfoState &) { return withoutBankAccount; });
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 4);
        // Without a statement the fenced block holds the word null, so the turn is still there and
        // the row count does not shift.
        QVERIFY(model.data(model.index(2), AssistantContextModel::TextRole)
                    .toString()
                    .contains("```csv\n          null\n"));
        QCOMPARE(model.entries(), ConversationTexts::primingHistory(info->state()));

        model.copyEntry(4);
        QCOMPARE(QGuiApplication::clipboard()->text(), model.entries().at(4).text());
        // The clipboard still holds entry 4 from the call before, which shows that the ignored
        // call did not clear it either.
        model.copyEntry(18); // outside the list: nothing
        QCOMPARE(QGuiApplication::clipboard()->text(), model.entries().at(4).text());
        QVERIFY(AssistantContextModel::offerMessageForm().contains("Question: <your question>"));
    }
};

// The clipboard needs a QGuiApplication, which this macro creates in a GUI build; the guiless
// variant would not do.
QTEST_MAIN(TstSettingsModels)
#include "tst_settings_models.moc"
