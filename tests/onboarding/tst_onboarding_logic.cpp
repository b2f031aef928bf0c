/*
 * Checks the logic behind the onboarding questions through their C++ objects: which sections are
 * listed, how page turns and progress are worked out, what an answer stores or clears, and which
 * statement files and bytes are accepted. The tests of pages and questions create a TestApp, hand
 * its InfoNotifier to the object with setProfile, then change the InfoState and read the effect
 * from the model, the signals or the state. The pager does not turn by itself in these tests; it
 * emits turnRequested, and the test sets the position.
 */
#include "app/app_container.h"
#include "core/error_reporter.h"
#include "navigation/router.h"
#include "onboarding/info_pager.h"
#include "onboarding/profile_questions.h"
#include "profile/info_notifier.h"
#include "statement/statement_file.h"
#include "statement/statement_import.h"
#include "test_app.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Reads the rows through the model interface, as a view would, so the order and the roles are
// checked as well.
QStringList sectionRows(const InfoPager &pager) {
    QStringList rows;
    for (int row = 0; row < pager.rowCount(); ++row)
        rows << pager.data(pager.index(row), InfoPager::SectionRole).toString();
    return rows;
}

// setState hands the function a state and stores what it returns, so the fields not touched here
// keep their values.
void answer(InfoNotifier *profile, std::optional<bool> hasBankAccount) {
    profile->setState([&](InfoState state) {
        state.hasBankAccount = hasBankAccount;
        return state;
    });
}
} // namespace

// In each test that needs one, the TestApp is declared first and so destroyed last, which keeps
// the notifier alive for as long as the objects that point to it.
class TstOnboardingLogic : public QObject {
    Q_OBJECT
private slots:
    void sectionsFollowTheBankAccountAnswer() {
        TestApp app;
        InfoPager pager;
        pager.setProfile(app.container().infoProvider());
        // With no answer yet, these three sections are the whole list.
        const QStringList common{u"InfoPageNameSection"_s, u"InfoPageAccountTypeSection"_s,
                                 u"InfoPageBankAccountSection"_s};
        QCOMPARE(sectionRows(pager), common);
        QCOMPARE(pager.progress(), 1.0 / 3);

        // "Yes" adds two sections after the current ones; "No" then replaces them with one.
        pager.setPosition(2);
        QSignalSpy inserted(&pager, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&pager, &QAbstractItemModel::rowsRemoved);
        QSignalSpy turned(&pager, &InfoPager::turnRequested);
        answer(app.container().infoProvider(), true);
        QCOMPARE(sectionRows(pager), (common + QStringList{u"InfoPageCreateAccountSection"_s,
                                                           u"InfoPageSelectBankAccountSection"_s}));
        // One signal covers both new rows, so the spies count changes to the list and not
        // sections.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.size(), 0);
        // The position is still 2, so progress is 3 of 5 here and 3 of 4 once "No" has left four
        // sections.
        QCOMPARE(pager.progress(), 3.0 / 5);
        answer(app.container().infoProvider(), false);
        QCOMPARE(sectionRows(pager), (common + QStringList{u"InfoPageFindBankSection"_s}));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(pager.progress(), 3.0 / 4);
        QCOMPARE(turned.size(), 0); // the position stays valid

        // Other answers leave the list alone.
        const qsizetype changes = inserted.size() + removed.size();
        app.container().infoProvider()->setState([](InfoState state) {
            state.name = u"Ada"_s;
            return state;
        });
        QCOMPARE(inserted.size() + removed.size(), changes);

        // Standing beyond the end after the list shrank turns back to its last section.
        answer(app.container().infoProvider(), true);
        // 4 is the last index of the five sections after "Yes". "No" leaves four, so the pager has
        // to ask for index 3.
        pager.setPosition(4);
        answer(app.container().infoProvider(), false);
        QCOMPARE(turned.size(), 1);
        QCOMPARE(turned.last().first().toInt(), 3);
    }

    void progressAndTurns_data() {
        QTest::addColumn<qreal>("position");
        QTest::addColumn<qreal>("progress");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("back");

        // The rows assume the five sections that follow "Yes", and -1 stands for no turn
        // requested. At 1.4 progress is 2.4 / 5 = 0.48 and the position rounds to 1, giving 2 and
        // 0; at 1.6 it rounds to 2, giving 3 and 1.
        QTest::newRow("first") << 0.0 << 0.2 << 1 << -1;
        QTest::newRow("moving") << 1.4 << 0.48 << 2 << 0;
        QTest::newRow("past half way") << 1.6 << 0.52 << 3 << 1;
        QTest::newRow("last") << 4.0 << 1.0 << -1 << 3;
    }

    // Progress is (position + 1) / count; next and back start from the rounded position.
    void progressAndTurns() {
        QFETCH(qreal, position);
        QFETCH(qreal, progress);
        QFETCH(int, next);
        QFETCH(int, back);

        TestApp app;
        answer(app.container().infoProvider(), true);
        InfoPager pager;
        pager.setProfile(app.container().infoProvider());
        pager.setPosition(position);
        QCOMPARE(pager.progress(), progress);
        QSignalSpy turned(&pager, &InfoPager::turnRequested);
        pager.nextPage();
        // takeFirst empties the spy, so the check after back sees only its own signal. The
        // position has not moved in between, and both turns start from the same place.
        QCOMPARE(turned.isEmpty() ? -1 : turned.takeFirst().first().toInt(), next);
        pager.back();
        QCOMPARE(turned.isEmpty() ? -1 : turned.takeFirst().first().toInt(), back);
    }

    // Back on the first section leaves the pager only when a screen lies below it.
    void backOnTheFirstSection() {
        TestApp app;
        AppRouter *router = app.container().routerProvider();
        InfoPager pager;
        pager.setProfile(app.container().infoProvider());
        pager.setRouter(router);
        // Puts a screen above the welcome screen, so that the first back has something to leave.
        router->go(u"InfoPage"_s);
        pager.back();
        QCOMPARE(router->location(), u"/"_s);
        pager.back(); // nothing below the welcome screen: nothing happens
        QCOMPARE(router->location(), u"/"_s);
    }

    void swipes_data() {
        QTest::addColumn<qreal>("position");
        QTest::addColumn<qreal>("velocity");
        QTest::addColumn<int>("target");

        // Without velocity the nearest section wins. A flick goes to the next section in its
        // direction however short the drag: 1.1 moving forward gives 2, and 1.9 moving back gives
        // 1. No answer is set, so there are three sections and targets stay within 0 to 2.
        QTest::newRow("short drag springs back") << 1.3 << 0.0 << 1;
        QTest::newRow("long drag turns") << 1.6 << 0.0 << 2;
        QTest::newRow("flick forward") << 1.1 << 2.0 << 2;
        QTest::newRow("flick back") << 1.9 << -2.0 << 1;
        QTest::newRow("flick past the end") << 2.0 << 3.0 << 2;
        QTest::newRow("flick before the start") << 0.0 << -3.0 << 0;
    }

    void swipes() {
        QFETCH(qreal, position);
        QFETCH(qreal, velocity);
        QFETCH(int, target);

        TestApp app;
        InfoPager pager;
        pager.setProfile(app.container().infoProvider());
        // Both drags would leave the list and are held at its ends, 2 and 0.
        QCOMPARE(pager.dragPosition(1, 5), 2.0);
        QCOMPARE(pager.dragPosition(0.5, -2), 0.0);
        QSignalSpy turned(&pager, &InfoPager::turnRequested);
        pager.settle(position, velocity);
        // A turn is requested even when the target is the section the drag started from, since the
        // page still has to spring back.
        QCOMPARE(turned.size(), 1);
        QCOMPARE(turned.first().first().toInt(), target);
    }

    // Answers that clear the fields of the other branch, and the branch checks.
    void bankAccountAnswerClearsTheOtherBranch() {
        TestApp app;
        InfoNotifier *profile = app.container().infoProvider();
        // Fills fields of both branches at once, so each answer below shows what it clears and
        // what it leaves.
        profile->setState([](InfoState state) {
            state.bankAccountType = BankAccountType::savings;
            state.bankAccountTypeLevel5 = BankAccountTypeLevel5::creditCard;
            state.accountName = u"Card"_s;
            state.statementCsv = u"a"_s;
            state.bankAccounts = BankAccounts::liability;
            return state;
        });
        AnswerButtons answers;
        answers.setProfile(profile);
        answers.answerBankAccount(true);
        QCOMPARE(profile->state().bankAccountType, std::nullopt);
        QCOMPARE(profile->state().statementCsv, std::optional(u"a"_s));
        // "No" also clears the account name and the statement, which "Yes" had kept. The account
        // category belongs to both branches and survives both answers.
        answers.answerBankAccount(false);
        QCOMPARE(profile->state().bankAccountTypeLevel5, std::nullopt);
        QCOMPARE(profile->state().accountName, std::nullopt);
        QCOMPARE(profile->state().statementCsv, std::nullopt);
        QCOMPARE(profile->state().bankAccounts, std::optional(BankAccounts::liability));
        QVERIFY(!answers.chooseAccountType(u"Business"_s)); // value names only
        QVERIFY(answers.chooseAccountType(u"business"_s));
        QCOMPARE(profile->state().accountType, std::optional(SupabaseCustomerType::business));
    }

    void accountTypeMenuFollowsTheCategory() {
        TestApp app;
        InfoNotifier *profile = app.container().infoProvider();
        CreateAccountQuestion question;
        question.setProfile(profile);
        QCOMPARE(question.accountTypes()->rowCount(), 0);
        QCOMPARE(question.category(), -1);
        question.chooseCategory(-1); // an empty choice is ignored
        QCOMPARE(profile->state().bankAccounts, std::nullopt);

        question.chooseCategory(1);
        QCOMPARE(question.accountTypes()->rowCount(), 25);
        const QModelIndex creditCard = question.accountTypes()->index(11);
        QCOMPARE(question.accountTypes()->data(creditCard, AccountTypeListModel::LabelRole),
                 u"Credit Card"_s);
        question.chooseAccountType(11);
        QCOMPARE(profile->state().bankAccountTypeLevel5, std::optional(BankAccountTypeLevel5::creditCard));
        QCOMPARE(question.accountTypeIndex(), 11);
        question.chooseAccountType(-1);
        QCOMPARE(question.accountTypeIndex(), 11);

        // The spy is attached after the first category was chosen, so that reset is not counted.
        QSignalSpy reset(question.accountTypes(), &QAbstractItemModel::modelReset);
        profile->setState([](InfoState state) {
            state.name = u"Ada"_s;
            return state;
        });
        QCOMPARE(reset.size(), 0); // rebuilt for a new category only
        question.chooseCategory(0);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(question.accountTypes()->rowCount(), 57);
        // The credit card type is not in the menu of the new category, so the menu shows no
        // choice, yet the stored answer stays. That is enough for confirm, which passes on the
        // stored values.
        QCOMPARE(question.accountTypeIndex(), -1);
        QCOMPARE(profile->state().bankAccountTypeLevel5, std::optional(BankAccountTypeLevel5::creditCard));
        QVERIFY(question.confirm()); // both answers are stored
    }

    void continueNeedsBothAnswers() {
        TestApp app;
        InfoNotifier *profile = app.container().infoProvider();
        QSignalSpy notices(app.container().errorReporter(), &ErrorReporter::noticeRequested);
        FindBankQuestion question;
        question.setProfile(profile);
        // These are set by property name. A name that matches no declared property would only
        // create a dynamic one, and the question would have neither notices nor router.
        question.setProperty("notices", QVariant::fromValue(app.container().errorReporter()));
        question.setProperty("router", QVariant::fromValue(app.container().routerProvider()));
        QCOMPARE(question.bankAccountTypes(), (QStringList{u"Checking"_s, u"Savings"_s}));
        QVERIFY(!question.confirm());
        question.chooseBankAccountType(1);
        QVERIFY(!question.confirm());
        // Each refused confirm shows its own notice, first with no answer and then with one of the
        // two.
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.first().first().toString(), u"Please select both options"_s);
        question.chooseCategory(0);
        QCOMPARE(question.bankAccountTypeIndex(), 1);
        // Starts from another screen, so that ending at "/" proves that confirm moved there.
        app.container().routerProvider()->go(u"InfoPage"_s);
        QVERIFY(question.confirm());
        QCOMPARE(app.container().routerProvider()->location(), u"/"_s); // not complete: the welcome screen
    }

    void dropsTakeOneCsvFile_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("accepted");

        const QUrl csv = QUrl::fromLocalFile(u"/tmp/statement.csv"_s);
        // The ending is compared without regard to case. Two files are refused even when both are
        // CSV, and a remote address is refused in spite of its ending.
        QTest::newRow("one csv") << QList<QUrl>{csv} << true;
        QTest::newRow("upper case") << QList<QUrl>{QUrl::fromLocalFile(u"/tmp/S.CSV"_s)} << true;
        QTest::newRow("two files") << QList<QUrl>{csv, csv} << false;
        QTest::newRow("text file") << QList<QUrl>{QUrl::fromLocalFile(u"/tmp/s.txt"_s)} << false;
        QTest::newRow("remote") << QList<QUrl>{QUrl(u"https://example.com/s.csv"_s)} << false;
        QTest::newRow("nothing") << QList<QUrl>{} << false;
    }

    void dropsTakeOneCsvFile() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, accepted);
        QCOMPARE(StatementImport::acceptsDrop(urls), accepted);
    }

    void windows1252() {
        // Bytes 0x80, 0x92 and 0x9F are the euro sign, the curly apostrophe and Ÿ in Windows-1252.
        // 0x81 has no character there and is kept as the control character U+0081 instead of
        // failing the file.
        const DecodedStatement decoded = decodeWindows1252("Caf\xe9,\x80 5,Owner\x92s,\x81\x9f");
        QCOMPARE(decoded.problem, StatementProblem::None);
        QCOMPARE(decoded.text, u"Café,€ 5,Owner’s,\u0081Ÿ"_s);
        QCOMPARE(decodeWindows1252("").problem, StatementProblem::NoRows);
    }
};

QTEST_MAIN(TstOnboardingLogic)
#include "tst_onboarding_logic.moc"
