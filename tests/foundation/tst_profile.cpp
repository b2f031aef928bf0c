/*
 * Checks the profile and preferences state from the plain values up to what survives a restart.
 * The lower tests compare enum texts, JSON, hashes and the stored columns; the upper ones go
 * through the notifiers, which publish a change and save it to the store. A restart is played by
 * opening a second set of services on the same directory, initializing its store and building a
 * new container on it, so the state can only come from the file. The store must be open before the
 * profile notifier is first asked for, whereas the preferences notifier copes with a closed one.
 */
#include "app/app_container.h"
#include "core/error_reporter.h"
#include "core/store_service.h"
#include "profile/info_notifier.h"
#include "profile/info_record.h"
#include "profile/preferences_notifier.h"
#include "profile_builder.h"
#include "raw_sqlite.h"
#include "test_app.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The text form a column is expected to hold: the value's name, such as creditCard, or its display
// label, such as "Credit Card".
enum class StoredAs { Name, Label };

// Stores a profile holding each value of E in turn (`set` puts it in) and lists the values that
// do not come back: read back as another profile, stored as another text, or with a JSON form
// that names another value. Each entry: the value and the text the file holds.
template<class E, class Set>
QStringList storeMismatches(StoreService &store, const char *field, StoredAs storedAs, Set set) {
    QStringList wrong;
    // Casting the index to E relies on the values running from 0 to the count without gaps.
    for (size_t i = 0; i < enumCount<E>(); ++i) {
        const E value = E(i);
        ProfileBuilder builder;
        set(builder, value);
        const InfoState written = builder;
        // The record always has id 0, so each pass replaces the one before and the reads below see
        // the current value.
        store.put(CollectionLayout::infoState(), infoStateToStored(written));
        const auto record = store.get(CollectionLayout::infoState(), 0);
        // Reads the file with plain SQL, past the store's own decoding, so an encoding that is
        // wrong in the same way in both directions still shows. The field name goes straight into
        // the query and also serves as the JSON key, so column and key must be spelled alike.
        const QString stored =
            rawText(store.filePath(), QByteArray("SELECT ") + field + " FROM InfoState WHERE id = 0");
        const QString json = written.toJson().value(QLatin1String(field)).toString();
        // The missing record is tested first, because the next condition dereferences it.
        if (!record || infoStateFromStored(*record) != written ||
            stored != (storedAs == StoredAs::Name ? enumName(value) : enumLabel(value)) ||
            enumFromName<E>(json) != value)
            wrong << enumText(value) + QStringLiteral(" stored as ") + stored;
    }
    // An empty list means that all values came back; a bad value does not end the loop, so the
    // others are still tried.
    return wrong;
}
} // namespace

class TstProfile : public QObject {
    Q_OBJECT
private slots:
    // Each row is a profile and the answer expected from isFilled(). Neighbouring rows mostly
    // differ in a single field, so a failing row points at the rule that broke.
    void isFilled_data() {
        QTest::addColumn<InfoState>("state");
        QTest::addColumn<bool>("filled");
        // Answered up to the bank account question.
        const InfoState none = ProfileBuilder().bankAccountType(std::nullopt);
        const InfoState withAccount = ProfileBuilder().hasBankAccount(true).bankAccountType(std::nullopt);
        QTest::newRow("empty") << InfoState{} << false;
        QTest::newRow("no account, no type") << none << false;
        QTest::newRow("no account, savings")
            << none.copyWith([](InfoState &s) { s.bankAccountType = BankAccountType::savings; }) << true;
        QTest::newRow("no account, name missing") << none.copyWith([](InfoState &s) {
            s.bankAccountType = BankAccountType::savings;
            s.name.reset();
        }) << false;
        // An optional holding an empty string is still an answer. The row above resets the
        // optional instead and is not filled, so presence counts and not content.
        QTest::newRow("empty name counts") << none.copyWith([](InfoState &s) {
            s.bankAccountType = BankAccountType::checking;
            s.name = QString();
        }) << true;
        // Lacks only the statement: the next row leaves it absent and is not filled, the one after
        // sets it to an empty string and is.
        const InfoState almost = withAccount.copyWith([](InfoState &s) {
            s.bankAccountTypeLevel5 = BankAccountTypeLevel5::creditCard;
            s.accountName = QStringLiteral("Visa");
        });
        QTest::newRow("account, no statement") << almost << false;
        QTest::newRow("account, empty statement")
            << almost.copyWith([](InfoState &s) { s.statementCsv = QString(); }) << true;
        // With a bank account, bankAccountType does not stand in for the missing
        // bankAccountTypeLevel5, even when the account name and statement are given.
        QTest::newRow("account, only bankAccountType") << withAccount.copyWith([](InfoState &s) {
            s.bankAccountType = BankAccountType::savings;
            s.accountName = QStringLiteral("x");
            s.statementCsv = QStringLiteral("a");
        }) << false;
        QTest::newRow("unanswered bank question")
            << ProfileBuilder().hasBankAccount(std::nullopt).build() << false;
    }
    void isFilled() {
        QFETCH(InfoState, state);
        QTEST(state.isFilled(), "filled");
    }

    void enumerations() {
        QCOMPARE(enumLabel(BankAccountTypeLevel5::k401Account), "401K Account");
        QCOMPARE(categoryOf(BankAccountTypeLevel5::k401Account), BankAccounts::asset);
        QCOMPARE(enumLabel(BankAccountTypeLevel5::creditCard), "Credit Card");
        QCOMPARE(categoryOf(BankAccountTypeLevel5::creditCard), BankAccounts::liability);
        // This value and the next are the neighbours, 56 and 57, between which the category turns
        // from asset to liability, so a boundary off by one fails here.
        QCOMPARE(categoryOf(BankAccountTypeLevel5::trustAccount), BankAccounts::asset);                // 56
        QCOMPARE(categoryOf(BankAccountTypeLevel5::advanceCustomerPayments), BankAccounts::liability); // 57
        // The second word of this label is in lower case, unlike "Credit Card", so labels cannot
        // be derived by capitalising the words of the name.
        QCOMPARE(enumFromLabel<BankAccountTypeLevel5>(u"Accumulated depletion"),
                 BankAccountTypeLevel5::accumulatedDepletion);
        QCOMPARE(enumText(BankAccounts::asset), "BankAccounts.asset");
    }

    // Whatever the user answers is kept: every value of every answer is stored in the file as
    // its stored text (the value name; the display label for the granular account type), read
    // back as itself, and named alone by its JSON form.
    void everyAnswerSurvivesTheStore() {
        // Declared before the store, so the store is destroyed first and the directory is removed
        // after it.
        QTemporaryDir dir;
        StoreService store;
        store.initialize(dir.path());
        QCOMPARE(storeMismatches<SupabaseCustomerType>(store, "accountType", StoredAs::Name,
                                                       [](ProfileBuilder &b, auto v) { b.accountType(v); }),
                 QStringList());
        QCOMPARE(storeMismatches<BankAccounts>(store, "bankAccounts", StoredAs::Name,
                                               [](ProfileBuilder &b, auto v) { b.bankAccounts(v); }),
                 QStringList());
        QCOMPARE(storeMismatches<BankAccountType>(store, "bankAccountType", StoredAs::Name,
                                                  [](ProfileBuilder &b, auto v) { b.bankAccountType(v); }),
                 QStringList());
        // The one column expected to hold the label: creditCard is stored as "Credit Card", while
        // its JSON form stays "creditCard".
        QCOMPARE(storeMismatches<BankAccountTypeLevel5>(store, "bankAccountTypeLevel5", StoredAs::Label,
                                                        [](ProfileBuilder &b, auto v) {
                                                            b.bankAccount(v, QStringLiteral("Main"),
                                                                          std::nullopt);
                                                        }),
                 QStringList());
    }

    void textAndJsonForms() {
        const InfoState s = ProfileBuilder()
                                .hasBankAccount(true)
                                .bankAccountType(std::nullopt)
                                .bankAccountTypeLevel5(BankAccountTypeLevel5::k401Account);
        QCOMPARE(
            s.toString(),
            "InfoState(id: 0, name: Ada, accountType: SupabaseCustomerType.personal, hasBankAccount: true, "
            "bankAccounts: BankAccounts.asset, bankAccountType: null, bankAccountTypeLevel5: "
            "BankAccountTypeLevel5.k401Account, accountName: null, statementCsv: null)");
        // JSON keeps a key for an unanswered field. isNull() is true for an explicit null and
        // false for a missing key, and the count of 9 covers all the fields printed above, absent
        // ones included.
        const QJsonObject json = s.toJson();
        QCOMPARE(json.value("bankAccountTypeLevel5").toString(), "k401Account");
        QVERIFY(json.value("statementCsv").isNull());
        QCOMPARE(json.size(), 9);
        // Differing hashes are a fact about this pair, not a general rule, since unequal values
        // may collide. Equal values must hash alike, which the copy below checks.
        QVERIFY(qHash(s) != qHash(ProfileBuilder().build()));
        QCOMPARE(qHash(s), qHash(InfoState(s)));
    }

    void firstRunStoresNothingUntilTheFirstChange() {
        TestApp app;
        InfoNotifier *info = app.container().infoProvider();
        // Asking for the state builds the notifier, and that alone must not write a record. The
        // preferences behave differently and store their default at once.
        QCOMPARE(info->state(), InfoState{});
        QVERIFY(!info->isFilled());
        QVERIFY(!app.services().store().get(CollectionLayout::infoState(), 0));
    }

    void setStatePublishesThenSavesAndSurvivesARestart() {
        TestApp app;
        InfoNotifier *info = app.container().infoProvider();
        QSignalSpy changed(info, &InfoNotifier::stateChanged);
        // Starts as true, so the check below also fails if the handler never runs.
        bool storedWhenPublished = true;
        connect(info, &InfoNotifier::stateChanged, this, [&] {
            storedWhenPublished = app.services().store().get(CollectionLayout::infoState(), 0).has_value();
        });
        QVERIFY(info->setState([](InfoState s) {
            s.name = QStringLiteral("Grace");
            return s;
        }));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!storedWhenPublished); // watchers see the change before it is saved

        // A second change, now over an existing record. The last state carries both the name Grace
        // and the business type, so the restart shows that the later save kept the earlier answer.
        info->setState([](InfoState s) {
            return s.copyWith([](InfoState &c) { c.accountType = SupabaseCustomerType::business; });
        });
        const InfoState last = info->state();

        auto restarted = app.reopen();
        // The store has to be open before the new container builds its profile notifier, which
        // throws on a closed one.
        restarted->store().initialize(restarted->storeDirectory());
        AppContainer again(*restarted);
        QCOMPARE(again.infoProvider()->state(), last);
    }

    void failedSaveIsReportedAndThePublishedStateStays() {
        TestApp app;
        InfoNotifier *info = app.container().infoProvider();
        QSignalSpy notices(&app.services().errors(), &ErrorReporter::noticeRequested);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saving the profile failed"));
        const bool saved = info->setState([](InfoState s) {
            // One MiB of characters more than the store's limit, so the save fails on size while
            // the state itself is valid.
            s.statementCsv = QString(int(StoreService::sizeLimitBytes + 1024 * 1024), u'x');
            return s;
        });
        QVERIFY(!saved);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(), "Your profile could not be saved.");
        // A failed save does not roll back: the oversized statement stays in the published state,
        // and the false result and the notice are the signs that it was not kept.
        QVERIFY(info->state().statementCsv.has_value());
    }

    // The profile has no fallback: with the store left closed, the first request for the notifier
    // throws instead of giving an empty profile.
    void buildWithClosedStoreThrows() {
        TestApp app(false);
        QVERIFY_THROWS_EXCEPTION(StoreError, (void)app.container().infoProvider());
    }

    void preferencesFirstRunStoresTheDefault() {
        TestApp app;
        PreferencesNotifier *prefs = app.container().preferencesProvider();
        QCOMPARE(prefs->state(), PreferencesState::defaults());
        const auto record = app.services().store().get(CollectionLayout::preferencesState(), 0);
        QVERIFY(record);
        // Property 0 is the id and property 1 the theme mode as a number, where 0 is the mode that
        // JSON calls "system".
        QCOMPARE(record->property(1).toInt(), 0);
        QCOMPARE(prefs->state().toJson(), (QJsonObject{{"id", 0}, {"themeMode", "system"}}));
    }

    void preferencesPersistAndBadBytesAreNotRewritten() {
        TestApp app;
        PreferencesNotifier *prefs = app.container().preferencesProvider();
        QSignalSpy mode(prefs, &PreferencesNotifier::themeModeChanged);
        prefs->setThemeMode(ThemeChoice::Dark);
        // Repeating the current mode emits nothing, so the count stays at 1.
        prefs->setThemeMode(ThemeChoice::Dark);
        QCOMPARE(mode.count(), 1);
        {
            // The inner scope ends this second run before the first store writes again below.
            auto restarted = app.reopen();
            restarted->store().initialize(restarted->storeDirectory());
            AppContainer again(*restarted);
            QCOMPARE(again.preferencesProvider()->themeMode(), ThemeChoice::Dark);
        }
        // A byte of 5 reads as system and stays as it is until the next change.
        app.services().store().put(
            CollectionLayout::preferencesState(),
            StoredRecord(QStringLiteral("PreferencesState"), {QVariant(0), QVariant(5)}));
        auto restarted = app.reopen();
        restarted->store().initialize(restarted->storeDirectory());
        AppContainer again(*restarted);
        QCOMPARE(again.preferencesProvider()->themeMode(), ThemeChoice::System);
        // Loading maps the 5 to System in memory only; the raw value read back from the store is
        // still 5, not a corrected 0.
        QCOMPARE(restarted->store().get(CollectionLayout::preferencesState(), 0)->property(1).toInt(), 5);
    }

    void preferencesWithClosedStoreFallBackToDefault() {
        TestApp app(false);
        // Registered before the notifier is requested, because building it is what logs the
        // fallback.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("using the defaults"));
        PreferencesNotifier *prefs = app.container().preferencesProvider();
        QCOMPARE(prefs->state(), PreferencesState::defaults());
        // A change still takes effect for the run; the failed save becomes a notice.
        QSignalSpy notices(&app.services().errors(), &ErrorReporter::noticeRequested);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saving the theme failed"));
        prefs->setThemeMode(ThemeChoice::Light);
        QCOMPARE(prefs->themeMode(), ThemeChoice::Light);
        QCOMPARE(notices.count(), 1);
    }
};

QTEST_MAIN(TstProfile)
#include "tst_profile.moc"
