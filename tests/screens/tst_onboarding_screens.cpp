#include "app/app_container.h"
#include "core/error_reporter.h"
#include "core/offline_network.h"
#include "core/store_service.h"
#include "local_backend.h"
#include "navigation/router.h"
#include "onboarding/info_pager.h"
#include "profile/info_notifier.h"
#include "profile_builder.h"
#include "statement/statement_import.h"
#include "statement_files.h"
#include "test_app.h"
#include "ui_helpers.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The first object of type T that some shown screen item owns.
template<class T> T *findObject(QQuickItem *item, const QString &objectName = {}) {
    if (!item)
        return nullptr;
    if (T *found = item->findChild<T *>(objectName))
        return found;
    for (QQuickItem *child : item->childItems())
        if (T *found = findObject<T>(child, objectName))
            return found;
    return nullptr;
}

// The real root view on a temporary store, driven like a person would.
class Screens {
public:
    Screens() {
        prepareQmlEngine(engine);
        engine.load(QUrl(u"qrc:/Quorvane/app/MainApp.qml"_s));
        window = ui::mainWindow(engine);
    }

    [[nodiscard]] AppRouter *router() const { return app.container().routerProvider(); }
    [[nodiscard]] InfoNotifier *profile() const { return app.container().infoProvider(); }

    // The profile as the store file holds it, read through a fresh connection.
    [[nodiscard]] InfoState stored() const {
        const auto services = app.reopen();
        services->store().initialize(services->storeDirectory());
        return InfoNotifier(services->store(), services->errors()).state();
    }

    [[nodiscard]] QQuickItem *find(const QString &name, int timeoutMs = 5000) const {
        return ui::waitForName(window, name, timeoutMs);
    }
    [[nodiscard]] InfoPager *pager() const { return findObject<InfoPager>(window->contentItem()); }
    [[nodiscard]] StatementImport *importer() const {
        return findObject<StatementImport>(window->contentItem());
    }
    [[nodiscard]] QObject *fileDialog() const {
        return findObject<QObject>(window->contentItem(), u"statementDialog"_s);
    }
    [[nodiscard]] QQuickItem *focused() const { return window->activeFocusItem(); }

    TestApp app;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
};

// Waits until the pager rests on the section at `index`.
bool restsOn(const Screens &s, int index) {
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        InfoPager *pager = s.pager();
        if (pager && qFuzzyCompare(pager->position() + 1, qreal(index) + 1))
            return true;
        QTest::qWait(20);
    }
    qWarning() << "pager at" << (s.pager() ? s.pager()->position() : -1) << "instead of" << index;
    return false;
}

bool pressNamed(const Screens &s, const QString &name) {
    QQuickItem *item = s.find(name);
    if (!item) {
        qWarning() << "no shown control named" << name;
        return false;
    }
    return ui::press(item);
}

// The shown text field of that name (a label above it may carry the same name).
QQuickItem *textField(const Screens &s, const QString &name) {
    if (!s.find(name))
        return nullptr;
    for (QQuickItem *item : ui::findAllByName(s.window->contentItem(), name))
        if (item->property("cursorPosition").isValid())
            return item;
    return nullptr;
}

void typeInto(const Screens &s, const QString &field, const QString &text) {
    QQuickItem *item = textField(s, field);
    QVERIFY(item);
    item->forceActiveFocus();
    QTRY_VERIFY(item->hasActiveFocus());
    for (const QChar c : text)
        QTest::keyClick(s.window, c.toLatin1());
}

// How far the progress bar reaches, 0 to 1, as a screen reader hears it: the value of its value
// interface over the maximum. Negative when what it hears differs from the question shown: no
// progress bar, no value, a value or maximum other than the shown question and the count, or
// another position in words.
qreal progress(const Screens &s) {
    QQuickItem *bar = s.find(u"Progress"_s);
    if (!bar)
        return -1;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(bar);
    if (!accessible || accessible->role() != QAccessible::ProgressBar)
        return -2;
    QAccessibleValueInterface *value = accessible->valueInterface();
    if (!value)
        return -3;
    const int count = s.pager()->count();
    if (value->currentValue().toReal() != s.pager()->currentIndex() + 1 || value->maximumValue().toReal() != count
        || value->minimumValue().toReal() != 0)
        return -4;
    const QString words = u"Question %1 of %2"_s.arg(s.pager()->currentIndex() + 1).arg(count);
    if (accessible->text(QAccessible::Description) != words)
        return -5;
    return value->currentValue().toReal() / value->maximumValue().toReal();
}

QStringList checkBoxes(const Screens &s, const QStringList &titles) {
    QStringList found;
    for (const QString &title : titles)
        if (QQuickItem *box = ui::findByName(s.window->contentItem(), title))
            found << title + (box->property("checked").toBool() ? u"+"_s : u"-"_s);
    return found;
}

// Goes to the section that imports the statement, for a user with a bank account.
bool toImportSection(Screens &s) {
    s.profile()->setState([](InfoState state) {
        state.hasBankAccount = true;
        return state;
    });
    s.router()->go(u"InfoPage"_s);
    if (!restsOn(s, 0))
        return false;
    for (int section = 0; section < 4; ++section) {
        s.pager()->nextPage();
        if (!restsOn(s, section + 1))
            return false;
    }
    return true;
}

// How many column check boxes (named c1, c2, ...) exist under `item`.
int builtColumnBoxes(QQuickItem *item) {
    if (!item)
        return 0;
    static const QRegularExpression columnName(u"^c\\d+$"_s);
    int count = item->property("checked").isValid() && columnName.match(ui::accessibleName(item)).hasMatch();
    for (QQuickItem *child : item->childItems())
        count += builtColumnBoxes(child);
    return count;
}

// The entries of an open drop-down list that are shown, top to bottom.
QList<QQuickItem *> shownMenuItems(QQuickItem *root) {
    QList<QQuickItem *> found;
    if (!root || !root->isVisible())
        return found;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(root);
    if (iface && iface->role() == QAccessible::MenuItem && root->height() > 0)
        found << root;
    for (QQuickItem *child : root->childItems())
        found << shownMenuItems(child);
    std::sort(found.begin(), found.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
    return found;
}

void completeWithStatement(InfoNotifier *profile) {
    profile->setState([](const InfoState &) {
        return ProfileBuilder()
            .bankAccount(BankAccountTypeLevel5::bankAccount, u"Main"_s, u"Date,Amount\n12/24/2024,42"_s)
            .build();
    });
}

} // namespace

class TstOnboardingScreens : public QObject {
    Q_OBJECT

    LocalBackend m_backend;

private slots:
    void initTestCase() {
        QVERIFY(m_backend.start());
        m_backend.exportEnvironment();
    }

    // A new user from the welcome screen to a stored statement, through assistive-technology actions.
    void newUserWithBankAccount() {
        Screens s;
        QVERIFY(s.window);
        QVERIFY(ui::waitForObjectName(s.window, u"OnboardingPage"_s));
        QVERIFY(s.find(u"Quorvane"_s));
        QVERIFY(pressNamed(s, u"Try now"_s));
        QTRY_COMPARE(s.router()->location(), u"/info"_s);
        QVERIFY(restsOn(s, 0));
        QCOMPARE(progress(s), 1.0 / 3);

        // Name: nothing typed shows the message and stays; a single space is a name; Enter confirms.
        QVERIFY(pressNamed(s, u"Continue"_s));
        QQuickItem *name = textField(s, u"First name"_s);
        QTRY_COMPARE(name->property("errorText").toString(), u"Please enter your name"_s);
        QVERIFY(restsOn(s, 0));
        QVERIFY(!s.stored().name.has_value());
        typeInto(s, u"First name"_s, u" "_s);
        QCOMPARE(name->property("errorText").toString(), u"Please enter your name"_s); // only on confirm
        QTest::keyClick(s.window, Qt::Key_Return);
        QVERIFY(restsOn(s, 1));
        QCOMPARE(s.stored().name, std::optional(u" "_s));

        QVERIFY(pressNamed(s, u"Student Account"_s));
        QVERIFY(restsOn(s, 2));
        QCOMPARE(s.stored().accountType, SupabaseCustomerType::student);

        QVERIFY(pressNamed(s, u"Yes"_s));
        QVERIFY(restsOn(s, 3));
        QCOMPARE(s.pager()->count(), 5);
        QCOMPARE(progress(s), 4.0 / 5);
        QCOMPARE(s.stored().hasBankAccount, std::optional(true));

        // Category and type: "Continue" without both shows the notice and stays.
        QVERIFY(pressNamed(s, u"Continue"_s));
        QVERIFY(s.find(u"Please select both options"_s));
        QVERIFY(restsOn(s, 3));
        QVERIFY(pressNamed(s, u"Asset (e.g. bank)"_s));
        QTRY_COMPARE(s.stored().bankAccounts, std::optional(BankAccounts::asset));
        QTRY_VERIFY(s.find(u"Asset (e.g. bank)"_s)->property("selected").toBool());
        QQuickItem *types = s.find(u"Bank account type"_s);
        types->forceActiveFocus();
        QTest::keyClick(s.window, Qt::Key_Down);
        QTRY_COMPARE(s.stored().bankAccountTypeLevel5,
                     std::optional(BankAccountTypeLevel5::insuranceAccount));
        QCOMPARE(types->property("displayText").toString(), u"Insurance Account"_s);
        QCOMPARE(ui::accessibleName(types),
                 u"Bank account type: Insurance Account"_s); // what a screen reader says

        // Switching the category keeps the stored type; the menu, now of the other category, shows nothing.
        QVERIFY(pressNamed(s, u"Liability (e.g. credit card)"_s));
        QTRY_COMPARE(s.stored().bankAccounts, std::optional(BankAccounts::liability));
        QCOMPARE(s.stored().bankAccountTypeLevel5, std::optional(BankAccountTypeLevel5::insuranceAccount));
        const auto menu = [&](const char *property) { // made anew for each category
            QQuickItem *current = ui::findByName(s.window->contentItem(), u"Bank account type"_s);
            return current ? current->property(property) : QVariant();
        };
        QTRY_COMPARE(menu("count").toInt(), 25);

        QTRY_COMPARE(menu("contentItem").value<QQuickItem *>()->property("text").toString(),
                     u"Bank account type"_s);
        QVERIFY(pressNamed(s, u"Continue"_s));
        QVERIFY(restsOn(s, 4));
        QCOMPARE(progress(s), 1.0);

        // No statement stored yet: no "Continue".
        QVERIFY(!ui::findByName(s.window->contentItem(), u"Continue"_s));
        typeInto(s, u"Account name"_s, u"Everyday"_s);
        QVERIFY(pressNamed(s, u"Upload Statement"_s));
        QCOMPARE(s.stored().accountName, std::optional(u"Everyday"_s));
        QObject *dialog = s.fileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), u"Select a .csv file"_s);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(dialog, "reject")); // cancelled: nothing changes
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTest::qWait(400); // the dialog's closing transition
        QCOMPARE(s.router()->location(), u"/info"_s);

        QVERIFY(s.importer()->chooseFile(QUrl::fromLocalFile(fixture(u"statement.csv"_s))));
        QTRY_COMPARE(s.router()->location(), u"/info/csv_edit"_s);
        // The editor's route carries the statement draft's id; the file stays in the draft.
        QCOMPARE(s.router()->rootStack()->rows().last().extra.typeId(), QMetaType::Int);
        QVERIFY(ui::waitForObjectName(s.window, u"CSVEditPage"_s));
        QVERIFY(s.find(u"statement.csv"_s)); // the title
        const QStringList titles{u"Date"_s, u"Description"_s, u"Amount"_s};
        QTRY_COMPARE(checkBoxes(s, titles), (QStringList{u"Date+"_s, u"Description+"_s, u"Amount+"_s}));
        // Each box is a target of at least 24 by 24, and the boxes do not overlap.
        qreal lastBottom = -1;
        for (const QString &title : titles) {
            QQuickItem *box = ui::findByName(s.window->contentItem(), title);
            QVERIFY(box->height() >= 24 && box->width() >= 24);
            const QRectF onScreen = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
            QVERIFY(onScreen.top() >= lastBottom);
            lastBottom = onScreen.bottom();
        }
        QVERIFY(pressNamed(s, u"Description"_s));
        QTRY_COMPARE(checkBoxes(s, titles), (QStringList{u"Date+"_s, u"Description-"_s, u"Amount+"_s}));
        QVERIFY(pressNamed(s, u"Import"_s));
        QTRY_COMPARE(s.router()->location(), u"/rankings"_s);
        const InfoState stored = s.stored();
        QCOMPARE(stored.statementCsv, std::optional(u"Date,Amount\n12/24/2024,-45.5\n12/25/2024,10"_s));
        QCOMPARE(stored.accountName, std::optional(u"Everyday"_s));
        QVERIFY(stored.isFilled());
    }

    // Without a bank account: 4 sections, and "Continue" ends on the insights when the profile is complete,
    // on the welcome screen when it is not (here the customer type was passed over).
    void withoutBankAccount_data() {
        QTest::addColumn<bool>("answerAccountType");
        QTest::addColumn<QString>("end");
        QTest::newRow("complete") << true << u"/insights"_s;
        QTest::newRow("customer type missing") << false << u"/"_s;
    }

    void withoutBankAccount() {
        QFETCH(bool, answerAccountType);
        QFETCH(QString, end);
        Screens s;
        QVERIFY(pressNamed(s, u"Try now"_s));
        QVERIFY(restsOn(s, 0));
        typeInto(s, u"First name"_s, u"Ada"_s);
        QVERIFY(pressNamed(s, u"Continue"_s));
        QVERIFY(restsOn(s, 1));
        if (answerAccountType)
            QVERIFY(pressNamed(s, u"Business Account"_s));
        else
            s.pager()->nextPage(); // where a swipe past the section leads
        QVERIFY(restsOn(s, 2));
        QVERIFY(pressNamed(s, u"No"_s));
        QVERIFY(restsOn(s, 3));
        QCOMPARE(s.pager()->count(), 4);
        QCOMPARE(progress(s), 1.0);
        QVERIFY(s.find(u"Let's find the best account for your needs"_s));

        QVERIFY(pressNamed(s, u"Continue"_s));
        QVERIFY(s.find(u"Please select both options"_s));
        QVERIFY(pressNamed(s, u"Liability (e.g. credit card)"_s));
        QQuickItem *types = s.find(u"Bank account type"_s);
        types->forceActiveFocus();
        QTest::keyClick(s.window, Qt::Key_Down);
        QTRY_COMPARE(s.stored().bankAccountType, std::optional(BankAccountType::checking));
        QCOMPARE(ui::accessibleName(types), u"Bank account type: Checking"_s);
        // An entry of the open list, through a screen reader's press: chosen, and the list closes.
        QTest::keyClick(s.window, Qt::Key_Space);
        QObject *popup = types->property("popup").value<QObject *>();
        QTRY_VERIFY(popup->property("opened").toBool());
        QVERIFY(pressNamed(s, u"Savings"_s));
        QTRY_COMPARE(s.stored().bankAccountType, std::optional(BankAccountType::savings));
        QTRY_VERIFY(!popup->property("visible").toBool());
        QCOMPARE(ui::accessibleName(types), u"Bank account type: Savings"_s);
        QVERIFY(pressNamed(s, u"Continue"_s));
        QTRY_COMPARE(s.router()->location(), end);
        const InfoState stored = s.stored();
        QCOMPARE(stored.bankAccounts, std::optional(BankAccounts::liability));
        QCOMPARE(stored.isFilled(), answerAccountType);
        if (!answerAccountType)
            QVERIFY(s.find(u"Try now"_s));
    }

    // Back on the first section leaves the pager for the screen below it.
    void backFromTheFirstSection() {
        {
            Screens s;
            QVERIFY(pressNamed(s, u"Try now"_s));
            QVERIFY(restsOn(s, 0));
            QVERIFY(pressNamed(s, u"Back"_s));
            QTRY_COMPARE(s.router()->location(), u"/"_s);
        }
        Screens s;
        completeWithStatement(s.profile());
        s.router()->go(u"SettingsPage"_s);
        QVERIFY(s.router()->push(u"InfoPage"_s));
        QVERIFY(restsOn(s, 0));
        QCOMPARE(s.pager()->count(), 5);
        QCOMPARE(textField(s, u"First name"_s)->property("text").toString(), u"Ada"_s); // the stored answers
        QVERIFY(pressNamed(s, u"Continue"_s));
        QVERIFY(restsOn(s, 1));
        QVERIFY(pressNamed(s, u"Back"_s));
        QVERIFY(restsOn(s, 0));
        QVERIFY(pressNamed(s, u"Back"_s));
        QTRY_COMPARE(s.router()->location(), u"/settings"_s);
    }

    // "No" deletes the statement, so "Yes" again offers no "Continue" until a new import.
    void yesAfterNoNeedsANewImport() {
        Screens s;
        completeWithStatement(s.profile());
        s.router()->go(u"SettingsPage"_s);
        QVERIFY(s.router()->push(u"InfoPage"_s));
        for (int section = 0; section < 2; ++section) {
            QVERIFY(restsOn(s, section));
            s.pager()->nextPage();
        }
        QVERIFY(restsOn(s, 2));
        QVERIFY(pressNamed(s, u"No"_s));
        QVERIFY(restsOn(s, 3));
        QCOMPARE(s.stored().statementCsv, std::nullopt);
        QCOMPARE(s.stored().accountName, std::nullopt);
        QVERIFY(pressNamed(s, u"Back"_s));
        QVERIFY(restsOn(s, 2));
        QVERIFY(pressNamed(s, u"Yes"_s));
        QVERIFY(restsOn(s, 3));
        QQuickItem *types = s.find(u"Bank account type"_s); // "No" cleared the type; the category stays
        types->forceActiveFocus();
        QTest::keyClick(s.window, Qt::Key_Down);
        QTRY_VERIFY(s.stored().bankAccountTypeLevel5.has_value());
        QVERIFY(pressNamed(s, u"Continue"_s));
        QVERIFY(restsOn(s, 4));
        QVERIFY(s.find(u"Upload Statement"_s));
        QVERIFY(!ui::findByName(s.window->contentItem(), u"Continue"_s));
    }

    // What a chosen file leads to: the editor with its columns, a notice, or a screen saying why there
    // is no table. "Import" stores exactly the expected text.
    void chosenFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("firstColumn");
        QTest::addColumn<QString>("statement");

        QTest::newRow("1,000,000 bytes")
            << statementOfSize(1'000'000) << QString() << QString() << u"Date"_s << QString();
        QTest::newRow("1,000,001 bytes") << statementOfSize(1'000'001) << u"File size must be less than 1MB"_s
                                         << QString() << QString() << QString();
        QTest::newRow("Windows-1252") << QByteArray("Caf\xe9,Price \x80\nOwner\x92s,5\n") << QString()
                                      << u"The file is not UTF-8 text. Export the statement as UTF-8 CSV."_s
                                      << u"Café"_s << u"Café,Price €\nOwner’s,5"_s;
        QTest::newRow("empty") << QByteArray() << QString() << u"The file is empty."_s << QString()
                               << QString();
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf"
                                                       "Date,Amount\n1/2,3\n")
                                         << QString() << QString() << u"Date"_s << u"Date,Amount\n1/2,3"_s;
        QTest::newRow("semicolons") << QByteArray("Date;Amount\n01/02/2024;-5,20\n") << QString() << QString()
                                    << u"Date"_s << u"Date,Amount\n01/02/2024,\"-5,20\""_s;
    }

    void chosenFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, notice);
        QFETCH(QString, problem);
        QFETCH(QString, firstColumn);
        QFETCH(QString, statement);

        QTemporaryDir dir;
        const QString path = writeFile(dir, u"statement.csv"_s, content);
        Screens s;
        QVERIFY(toImportSection(s));
        QCOMPARE(s.importer()->chooseFile(QUrl::fromLocalFile(path)), notice.isEmpty());
        if (!notice.isEmpty()) {
            QVERIFY(s.find(notice));
            QCOMPARE(s.router()->location(), u"/info"_s);
            return;
        }
        QTRY_COMPARE(s.router()->location(), u"/info/csv_edit"_s);
        if (!problem.isEmpty()) {
            QVERIFY(s.find(problem));
            QVERIFY(!ui::findByName(s.window->contentItem(), u"Import"_s));
            if (!s.find(u"Read as Windows-1252"_s, 300)) {
                QCOMPARE(s.stored().statementCsv, std::nullopt);
                return;
            }
            QVERIFY(pressNamed(s, u"Read as Windows-1252"_s));
        }
        QVERIFY(s.find(firstColumn));
        if (statement.isEmpty())
            return;
        QVERIFY(pressNamed(s, u"Import"_s));
        QTRY_COMPARE(s.router()->location(), u"/rankings"_s);
        QCOMPARE(s.stored().statementCsv, std::optional(statement));
    }

    // The column editor on files of 1 to 10,000 columns: a box per column, made only for the rows in
    // view, named for screen readers and reached by Tab; a wider file is refused with its reason.
    void wideFiles_data() {
        QTest::addColumn<int>("columns");
        QTest::newRow("1") << 1;
        QTest::newRow("100") << 100;
        QTest::newRow("10,000") << 10'000;
        QTest::newRow("10,001") << 10'001;
    }

    void wideFiles() {
        QFETCH(int, columns);
        QTemporaryDir dir;
        const QString path = writeFile(dir, u"wide.csv"_s, wideStatement(columns));
        Screens s;
        QVERIFY(toImportSection(s));
        QVERIFY(s.importer()->chooseFile(QUrl::fromLocalFile(path)));
        QTRY_COMPARE(s.router()->location(), u"/info/csv_edit"_s);
        QVERIFY(s.find(u"wide.csv"_s));
        if (columns > 10'000) {
            QVERIFY(s.find(u"This file has more than 10,000 columns."_s));
            QVERIFY(!ui::findByName(s.window->contentItem(), u"Import"_s));
            QCOMPARE(builtColumnBoxes(s.window->contentItem()), 0);
            return;
        }
        QQuickItem *first = s.find(u"c1"_s);
        QVERIFY(first);
        QQuickItem *list = s.find(u"Columns to import"_s);
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), columns);
        QVERIFY(builtColumnBoxes(s.window->contentItem()) <= std::min(columns, 60));

        const auto focusedName = [&] { return s.focused() ? ui::accessibleName(s.focused()) : QString(); };
        first->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focusedName(), u"c1"_s);
        if (columns > 1) { // Tab goes on to the next column, Space unticks it
            QTest::keyClick(s.window, Qt::Key_Tab);
            QTRY_COMPARE(focusedName(), u"c2"_s);
            QTest::keyClick(s.window, Qt::Key_Space);
            QTRY_VERIFY(!s.focused()->property("checked").toBool());
            QTest::keyClick(s.window, Qt::Key_Backtab);
            QTRY_COMPARE(focusedName(), u"c1"_s);
        }
        // The last box is reached, scrolled into view, and Tab goes on from it to "Import".
        list->setProperty("currentIndex", columns - 1);
        const QString last = u"c"_s + QString::number(columns);
        QTRY_COMPARE(focusedName(), last);
        QVERIFY(ui::isShown(s.focused()));
        QTest::keyClick(s.window, Qt::Key_Tab);
        QTRY_COMPARE(focusedName(), u"Import"_s);
        QTest::keyClick(s.window, Qt::Key_Return);
        QTRY_COMPARE(s.router()->location(), u"/rankings"_s);
        const QString header = s.stored().statementCsv.value_or(QString()).section(u'\n', 0, 0);
        QCOMPARE(header.split(u',').size(), std::max(columns - 1, 1));
        QVERIFY(header.startsWith(columns > 1 ? u"c1,c3"_s : u"c1"_s));
        QVERIFY(header.endsWith(last));
    }

    // The whole way for a new user with the keyboard alone; the file is chosen through the dialog's entry.
    void keyboardOnly() {
        Screens s;
        QVERIFY(s.find(u"Try now"_s));
        const auto key = [&](Qt::Key k) { QTest::keyClick(s.window, k); };
        const auto focusedName = [&] { return s.focused() ? ui::accessibleName(s.focused()) : QString(); };
        // Tabs until the control of that name has the focus.
        const auto tabTo = [&](const QString &name) {
            for (int tab = 0; tab < 12 && focusedName() != name; ++tab)
                key(Qt::Key_Tab);
            return focusedName() == name;
        };
        QTRY_COMPARE(focusedName(), u"Try now"_s);
        key(Qt::Key_Return);
        QVERIFY(restsOn(s, 0));
        QTRY_COMPARE(focusedName(), u"First name"_s);
        for (const char c : QByteArray("Ada"))
            QTest::keyClick(s.window, c);
        key(Qt::Key_Return);
        QVERIFY(restsOn(s, 1));
        QVERIFY(tabTo(u"Personal Account"_s));
        key(Qt::Key_Space);
        QVERIFY(restsOn(s, 2));
        QVERIFY(tabTo(u"Yes"_s));
        key(Qt::Key_Return);
        QVERIFY(restsOn(s, 3));
        QVERIFY(tabTo(u"Asset (e.g. bank)"_s));
        key(Qt::Key_Space);
        QVERIFY(tabTo(u"Bank account type"_s));
        key(Qt::Key_Down);
        QVERIFY(tabTo(u"Continue"_s));
        key(Qt::Key_Return);
        QVERIFY(restsOn(s, 4));
        QVERIFY(tabTo(u"Account name"_s));
        for (const char c : QByteArray("Main"))
            QTest::keyClick(s.window, c);
        key(Qt::Key_Return); // valid: the focus moves on
        QTRY_COMPARE(focusedName(), u"Upload Statement"_s);
        key(Qt::Key_Return);
        QCOMPARE(s.stored().accountName, std::optional(u"Main"_s));
        QObject *dialog = s.fileDialog();
        QTRY_VERIFY(dialog->property("visible").toBool());
        key(Qt::Key_Escape); // the offscreen dialog is left; its choice goes through its entry point
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTest::qWait(400); // the dialog's closing transition
        QVERIFY(s.importer()->chooseFile(QUrl::fromLocalFile(fixture(u"statement.csv"_s))));
        QTRY_COMPARE(s.router()->location(), u"/info/csv_edit"_s);
        QVERIFY(s.find(u"Description"_s));
        QVERIFY(tabTo(u"Description"_s));
        key(Qt::Key_Space);
        QVERIFY(tabTo(u"Import"_s));
        key(Qt::Key_Return);
        QTRY_COMPARE(s.router()->location(), u"/rankings"_s);
        const InfoState stored = s.stored();
        QCOMPARE(stored.statementCsv, std::optional(u"Date,Amount\n12/24/2024,-45.5\n12/25/2024,10"_s));
        QCOMPARE(stored.accountType, std::optional(SupabaseCustomerType::personal));
        QCOMPARE(stored.bankAccountTypeLevel5, std::optional(BankAccountTypeLevel5::insuranceAccount));
        QVERIFY(stored.isFilled());
    }

    // Importing over a stored statement: the editor says what will be stored and what it masked, the
    // card column starts unticked with its reason; "Import" asks first (Escape keeps the stored
    // statement), "Replace" stores the masked text, and the notice's Undo brings back the exact
    // previous text. Driven by keys and by a screen reader's actions.
    void importOverAStoredStatement() {
        QTemporaryDir dir;
        const QString path = writeFile(dir, u"cards.csv"_s,
                                       "Date,Description,Amount,Card number\n"
                                       "12/01/2024,Amazon,-45.50,4111 1111 1111 1111\n"
                                       "12/02/2024,Rent,-900,5555555555554444\n");
        const QString previous = u"Date,Amount\n12/24/2024,42"_s;
        Screens s;
        QVERIFY(toImportSection(s));
        s.profile()->setState([&](InfoState state) {
            state.statementCsv = previous;
            return state;
        });
        QVERIFY(s.importer()->chooseFile(QUrl::fromLocalFile(path)));
        QTRY_COMPARE(s.router()->location(), u"/info/csv_edit"_s);

        QVERIFY(s.find(u"To be stored: 2 rows, 3 columns"_s));
        QVERIFY(s.find(u"Masked card numbers and IBANs in 2 cells: Card number (2)."_s));
        QVERIFY(s.find(u"Keep full numbers"_s));
        QQuickItem *card = s.find(u"Card number"_s);
        QVERIFY(!card->property("checked").toBool());
        QCOMPARE(QQmlProperty(card, u"Accessible.description"_s, qmlContext(card)).read().toString(),
                 u"May hold card numbers"_s);
        QVERIFY(pressNamed(s, u"Card number"_s));
        QVERIFY(s.find(u"To be stored: 2 rows, 4 columns"_s));

        const auto focusedName = [&] { return s.focused() ? ui::accessibleName(s.focused()) : QString(); };
        const QString question = u"A statement is already stored (1 row, 2 columns, dated 12/24/2024). "
                                 u"Replace it with this file (2 rows, 4 columns)?"_s;
        QVERIFY(pressNamed(s, u"Import"_s));
        QVERIFY(s.find(question));
        QVERIFY(s.find(u"Replace the stored statement?"_s));
        QTRY_COMPARE(focusedName(), u"Cancel"_s);
        QTest::keyClick(s.window, Qt::Key_Escape);
        QTRY_VERIFY(!ui::findByName(s.window->contentItem(), question));
        QCOMPARE(s.router()->location(), u"/info/csv_edit"_s);
        QCOMPARE(s.stored().statementCsv, std::optional(previous));

        QVERIFY(pressNamed(s, u"Import"_s));
        QVERIFY(s.find(question));
        QTRY_COMPARE(focusedName(), u"Cancel"_s);
        QTest::keyClick(s.window, Qt::Key_Tab);
        QTRY_COMPARE(focusedName(), u"Replace"_s);
        QTest::keyClick(s.window, Qt::Key_Return);
        QTRY_COMPARE(s.router()->location(), u"/rankings"_s);
        const QString dots = u"\u2022\u2022\u2022\u2022 "_s;
        QCOMPARE(s.stored().statementCsv,
                 std::optional(u"Date,Description,Amount,Card number\n12/01/2024,Amazon,-45.5,"_s + dots +
                               u"1111\n12/02/2024,Rent,-900,"_s + dots + u"4444"_s));

        QVERIFY(s.find(u"The stored statement was replaced."_s));
        QVERIFY(pressNamed(s, u"Undo"_s));
        QTRY_COMPARE(s.stored().statementCsv, std::optional(previous));
        QVERIFY(s.find(u"The previous statement is back."_s));
        QVERIFY(!ui::findByName(s.window->contentItem(), u"Undo"_s));
    }

    // Resizing the window on a later question keeps that question in view, whole: the pager's
    // list shows the question's page at its left edge, at any size.
    void resizeKeepsTheQuestion_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<QSize>("size");
        QTest::newRow("second question, smallest") << 1 << QSize(720, 560);
        QTest::newRow("fourth question, large") << 3 << QSize(2560, 1440);
        QTest::newRow("fourth question, smallest") << 3 << QSize(720, 560);
    }
    void resizeKeepsTheQuestion() {
        QFETCH(int, section);
        QFETCH(QSize, size);
        Screens s;
        s.profile()->setState([](InfoState state) {
            state.hasBankAccount = true;
            return state;
        });
        s.router()->go(u"InfoPage"_s);
        QVERIFY(restsOn(s, 0));
        for (int i = 0; i < section; ++i) {
            s.pager()->nextPage();
            QVERIFY(restsOn(s, i + 1));
        }
        QQuickItem *view = nullptr;
        QList<QQuickItem *> items{s.window->contentItem()};
        while (!items.isEmpty() && !view) {
            QQuickItem *item = items.takeFirst();
            if (item->inherits("QQuickListView") && item->property("model").value<QObject *>() == s.pager())
                view = item;
            items += item->childItems();
        }
        QVERIFY(view);
        s.window->resize(size);
        QTRY_COMPARE(view->width(), qreal(size.width()));
        QVERIFY(restsOn(s, section));
        const auto page = [&] {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, section));
            return item;
        };
        QTRY_VERIFY(page());
        QTRY_COMPARE(page()->x(), view->property("contentX").toReal());
        QCOMPARE(page()->width(), view->width());
        QVERIFY(page()->isVisible());
    }

    // The liability types are found by typing on the closed drop-down: the list opens holding the
    // entries with the typed text, in their own order, each label whole; arrows and Return choose.
    void accountTypeFoundByTyping() {
        Screens s;
        s.profile()->setState([](InfoState state) {
            state.hasBankAccount = true;
            state.bankAccounts = BankAccounts::liability;
            return state;
        });
        s.router()->go(u"InfoPage"_s);
        QVERIFY(restsOn(s, 0));
        for (int section = 0; section < 3; ++section) {
            s.pager()->nextPage();
            QVERIFY(restsOn(s, section + 1));
        }
        QQuickItem *types = s.find(u"Bank account type"_s);
        QVERIFY(types);
        QCOMPARE(types->property("count").toInt(), 25);
        types->forceActiveFocus();
        for (const char c : QByteArray("cred"))
            QTest::keyClick(s.window, c);
        QObject *popup = types->property("popup").value<QObject *>();
        QTRY_VERIFY(popup->property("opened").toBool());
        const auto names = [&] {
            QStringList shown;
            for (QQuickItem *item : shownMenuItems(s.window->contentItem()))
                shown << ui::accessibleName(item);
            return shown;
        };
        QTRY_COMPARE(names(), (QStringList{u"Line of Credit"_s, u"Credit Card"_s,
                                           u"Customer Prepayments and Customer Credits"_s,
                                           u"Loan and Line of Credit"_s}));
        for (QQuickItem *item : shownMenuItems(s.window->contentItem())) {
            QQuickItem *label = item->property("contentItem").value<QQuickItem *>();
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(ui::accessibleName(item)));
            QVERIFY(label->property("width").toReal() <= item->property("width").toReal());
        }
        for (const char c : QByteArray(" card")) // every word counts
            QTest::keyClick(s.window, c);
        QTRY_COMPARE(names(), QStringList{u"Credit Card"_s});
        for (int typed = 0; typed < 5; ++typed)
            QTest::keyClick(s.window, Qt::Key_Backspace);
        QTRY_COMPARE(names().size(), 4);
        QTest::keyClick(s.window, Qt::Key_Down);
        QTest::keyClick(s.window, Qt::Key_Return);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QTRY_COMPARE(s.stored().bankAccountTypeLevel5, std::optional(BankAccountTypeLevel5::creditCard));
        QCOMPARE(ui::accessibleName(types), u"Bank account type: Credit Card"_s);

        // Opened again, the list holds every entry; a text nothing holds says so.
        QTest::keyClick(s.window, 'j'); // no liability type holds a j
        QTRY_VERIFY(popup->property("opened").toBool());
        QVERIFY(s.find(u"No account type matches"_s));
        QTest::keyClick(s.window, Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QVERIFY(restsOn(s, 3));
        QTest::keyClick(s.window, Qt::Key_Space);
        QTRY_VERIFY(popup->property("opened").toBool());
        // The filter starts empty again, and the list opens at the stored type.
        QTRY_VERIFY(names().contains(u"Credit Card"_s));
        QVERIFY(names().size() > 4);
        QCOMPARE(s.window->activeFocusItem()->property("text").toString(), QString());
        QCOMPARE(ui::accessibleName(s.window->activeFocusItem()), u"Filter account types"_s);
    }

    // A touch swipe turns the page, even past a section's checks; a mouse drag does not.
    void swipeIsTouchOnly() {
        Screens s;
        QVERIFY(pressNamed(s, u"Try now"_s));
        QVERIFY(restsOn(s, 0));
        const int y = s.window->height() - 80;
        QTest::mousePress(s.window, Qt::LeftButton, {}, QPoint(900, y));
        for (int x = 860; x >= 300; x -= 40)
            QTest::mouseMove(s.window, QPoint(x, y), 10);
        QTest::mouseRelease(s.window, Qt::LeftButton, {}, QPoint(300, y));
        QTest::qWait(400);
        QVERIFY(restsOn(s, 0));

        QPointingDevice *touch = QTest::createTouchDevice();
        QTest::touchEvent(s.window, touch).press(0, QPoint(900, y));
        for (int x = 860; x >= 300; x -= 40) {
            QTest::qWait(10);
            QTest::touchEvent(s.window, touch).move(0, QPoint(x, y));
        }
        QTest::touchEvent(s.window, touch).release(0, QPoint(300, y));
        QVERIFY(restsOn(s, 1));
        QCOMPARE(s.stored().name, std::nullopt); // passed without its check
    }
};

QTEST_MAIN(TstOnboardingScreens)
#include "tst_onboarding_screens.moc"
