/*
 * Checks the local store on real SQLite files in temporary folders: opening, reading and writing
 * records, migrating older files, checkpoints and the size limit. Profiles, preferences, model
 * choices and conversations are turned into stored records on the way in and back on the way out.
 * Where the stored form itself matters, rawText() and rawExec() read or change the file past the
 * StoreService. Tests about restarts close one store at the end of a block before they open a
 * second on the same folder.
 */
#include "assistant/conversation_store.h"
#include "assistant/gemini_model_choice.h"
#include "core/store_service.h"
#include "profile/info.h"
#include "profile/info_record.h"
#include "profile/preferences_notifier.h"
#include "profile_builder.h"
#include "raw_sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Every field present, with a bank account and a statement.
const InfoState fullProfile = ProfileBuilder()
                                  .name(QStringLiteral("Zoë"))
                                  .accountType(SupabaseCustomerType::student)
                                  .bankAccount(BankAccountTypeLevel5::k401Account, QStringLiteral("Everyday"),
                                               QStringLiteral("Date,Amount\n2024-01-02,-12.5\n"))
                                  .bankAccountType(BankAccountType::savings);
} // namespace

class TstStore : public QObject {
    Q_OBJECT
private slots:
    void notInitialised() {
        StoreService store;
        QVERIFY(!store.isOpen());
        // Caught by hand because the message is checked as well as the type. QFAIL is reached only
        // when get() returns instead of throwing.
        try {
            (void)store.get(CollectionLayout::infoState(), 0);
            QFAIL("a closed store answered");
        } catch (const StoreError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), "The local store is not initialised");
        }
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 store.put(CollectionLayout::infoState(), infoStateToStored(fullProfile)));
    }

    void fileLivesUnderTheInstanceName() {
        QTemporaryDir dir;
        StoreService store;
        store.initialize(dir.path());
        // The caller passes a folder and the store picks the file name in it.
        QCOMPARE(store.filePath(), dir.filePath("default.sqlite"));
        QVERIFY(QFile::exists(store.filePath()));
        store.initialize(QStringLiteral("/elsewhere")); // already open: the same instance stays
        QCOMPARE(store.filePath(), dir.filePath("default.sqlite"));
    }

    void unopenableStoreThrows() {
        QTemporaryDir dir;
        // A plain file stands where a folder is needed, so "file/sub" cannot be created whatever
        // rights the user has.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StoreService store;
        QVERIFY_THROWS_EXCEPTION(StoreError, store.initialize(dir.filePath("file/sub")));
        // A failed initialize() must leave the store closed and not half open.
        QVERIFY(!store.isOpen());
    }

    void profileRoundTripsAcrossRuns() {
        QTemporaryDir dir;
        const InfoState written = fullProfile;
        {
            // The block closes the first store, so what is read below comes from the file and not
            // from memory.
            StoreService store;
            store.initialize(dir.path());
            store.put(CollectionLayout::infoState(), infoStateToStored(written));
        }
        StoreService again;
        again.initialize(dir.path());
        const auto record = again.get(CollectionLayout::infoState(), 0);
        QVERIFY(record);
        QCOMPARE(infoStateFromStored(*record), written);
        // Enumerations are kept as their labels; the granular type as its display label.
        QCOMPARE(record->property(2).toString(), "student");
        QCOMPARE(record->property(6).toString(), "401K Account");
        QCOMPARE(rawText(again.filePath(), "SELECT bankAccountTypeLevel5 FROM InfoState WHERE id = 0"),
                 "401K Account");
        // Absent stays absent, never an empty text.
        InfoState sparse;
        sparse.name = QString();
        // The profile lives under key 0, so this put replaces the whole record. The account name
        // goes from "Everyday" to NULL and is not kept from the earlier write.
        again.put(CollectionLayout::infoState(), infoStateToStored(sparse));
        QCOMPARE(rawText(again.filePath(), "SELECT accountName FROM InfoState WHERE id = 0"), "<null>");
        QCOMPARE(infoStateFromStored(*again.get(CollectionLayout::infoState(), 0)), sparse);
    }

    void labelsThatMatchNoValueReadAsAbsent() {
        QTemporaryDir dir;
        StoreService store;
        store.initialize(dir.path());
        store.put(CollectionLayout::infoState(), infoStateToStored(fullProfile));
        // Puts in labels the store would not write itself: a capital letter, the name of an
        // enumeration value instead of its label, and a word that is no known value. The store is
        // open meanwhile, so the read below also shows that it returns what the file now holds.
        QVERIFY(rawExec(store.filePath(),
                        "UPDATE InfoState SET accountType = 'Personal', bankAccountTypeLevel5 = "
                        "'k401Account', bankAccounts = 'equity' WHERE id = 0"));
        const InfoState read = infoStateFromStored(*store.get(CollectionLayout::infoState(), 0));
        QVERIFY(!read.accountType);
        QVERIFY(!read.bankAccountTypeLevel5); // the value name is not a stored label
        QVERIFY(!read.bankAccounts);
        // One unreadable label costs only its own field; the rest of the profile is still read.
        QCOMPARE(read.name, fullProfile.name);
        QCOMPARE(read.bankAccountType, fullProfile.bankAccountType);
        QCOMPARE(read.statementCsv, fullProfile.statementCsv);
    }

    void themeBytes_data() {
        // The value is pasted into an SQL statement as text, which is how "NULL" can stand for an
        // absent theme.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("mode");
        QTest::newRow("system") << QByteArray("0") << int(ThemeChoice::System);
        QTest::newRow("light") << QByteArray("1") << int(ThemeChoice::Light);
        QTest::newRow("dark") << QByteArray("2") << int(ThemeChoice::Dark);
        QTest::newRow("7 reads as system") << QByteArray("7") << int(ThemeChoice::System);
        QTest::newRow("absent reads as system") << QByteArray("NULL") << int(ThemeChoice::System);
    }
    void themeBytes() {
        QFETCH(QByteArray, stored);
        QTemporaryDir dir;
        StoreService store;
        store.initialize(dir.path());
        // Written past the store because no ThemeChoice stands for 7, so put() could not produce
        // that row.
        QVERIFY(rawExec(store.filePath(),
                        "INSERT INTO PreferencesState (id, themeMode) VALUES (0, " + stored + ")"));
        const auto record = store.get(CollectionLayout::preferencesState(), 0);
        QVERIFY(record);
        QTEST(int(PreferencesState::fromStored(*record).themeMode), "mode");
    }

    void unknownPropertyNumbers_data() {
        QTest::addColumn<bool>("info");
        QTest::addColumn<int>("number");
        // The numbers try both ends: 9 and 2 above the range and -1 below it.
        QTest::newRow("InfoState 9") << true << 9;
        QTest::newRow("InfoState -1") << true << -1;
        QTest::newRow("PreferencesState 2") << false << 2;
    }
    void unknownPropertyNumbers() {
        QFETCH(bool, info);
        QFETCH(int, number);
        const StoredRecord record = info ? infoStateToStored(fullProfile) : PreferencesState().toStored();
        try {
            (void)record.property(number);
            QFAIL("no error");
        } catch (const std::invalid_argument &e) {
            // The message must carry the number asked for, so "InfoState 9" gives "Unknown
            // property: 9".
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unknown property: %1").arg(number));
        }
        QCOMPARE(record.property(0).toLongLong(), 0); // the key is property 0
    }

    // A store left by each earlier version opens at this version with its records intact, gains
    // the collections and columns added since, and takes writes to them that survive a restart.
    void migratesEveryEarlierVersion_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<InfoState>("profile");
        QTest::addColumn<int>("theme");
        QTest::addColumn<QStringList>("keptQuestions"); // of the conversation the file holds
        // These profiles repeat what the fixture files hold, so a value changed here no longer
        // matches its file.
        InfoState ada;
        ada.name = QStringLiteral("Ada");
        ada.accountType = SupabaseCustomerType::business;
        ada.hasBankAccount = false;
        ada.bankAccounts = BankAccounts::liability;
        ada.bankAccountType = BankAccountType::checking;
        QTest::newRow("version 0") << 0 << ada << int(ThemeChoice::Light) << QStringList();
        InfoState zoe = fullProfile;
        // The quotes, the comma inside them and the line breaks must come through the migration
        // unchanged, as the statement is compared as one text.
        zoe.statementCsv = QStringLiteral("Date,Description,Amount\n2024-01-02,\"Shop, Inc\",-12.5\n");
        QTest::newRow("version 1") << 1 << zoe << int(ThemeChoice::Dark) << QStringList();
        InfoState noor;
        noor.name = QStringLiteral("Noor");
        noor.accountType = SupabaseCustomerType::personal;
        noor.hasBankAccount = true;
        noor.bankAccounts = BankAccounts::asset;
        noor.bankAccountTypeLevel5 = BankAccountTypeLevel5::savingsAccount;
        noor.accountName = QStringLiteral("Rainy Day");
        noor.statementCsv =
            QStringLiteral("Date,Description,Amount\n2025-03-01,Rent,-900\n2025-03-02,Salary,2100\n");
        QTest::newRow("version 2") << 2 << noor << int(ThemeChoice::Light) << QStringList();
        InfoState ines;
        ines.name = QStringLiteral("Inès");
        ines.accountType = SupabaseCustomerType::personal;
        ines.hasBankAccount = true;
        ines.bankAccounts = BankAccounts::liability;
        ines.bankAccountType = BankAccountType::checking;
        ines.accountName = QStringLiteral("Daily");
        ines.statementCsv = QStringLiteral("Date,Description,Amount\n2026-02-01,Groceries,-64.2\n");
        QTest::newRow("version 3") << 3 << ines << int(ThemeChoice::Dark)
                                   << QStringList{QStringLiteral("Which card for groceries?"),
                                                  QStringLiteral("And its annual fee?")};
        // One fixture per earlier version, so a new version cannot forget its predecessor's.
        const QStringList fixtures =
            QDir(qEnvironmentVariable("QUORVANE_TEST_DATA")).entryList({QStringLiteral("store-v*.sqlite")});
        // Versions 0 to 3 make four files, which matches a schema version of 4. Raising the
        // version fails here until a fixture for the version left behind is added, and that one
        // needs a row above as well.
        QCOMPARE(fixtures.size(), StoreService::schemaVersion);
    }
    void migratesEveryEarlierVersion() {
        QFETCH(int, version);
        QFETCH(InfoState, profile);
        QFETCH(int, theme);
        QFETCH(QStringList, keptQuestions);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("default.sqlite"));
        // Works on a copy, because opening the store migrates the file in place and would use up
        // the fixture.
        QVERIFY(QFile::copy(qEnvironmentVariable("QUORVANE_TEST_DATA") +
                                QStringLiteral("/store-v%1.sqlite").arg(version),
                            file));
        // A copy keeps the permissions of its source, and a read-only fixture would give a file
        // that cannot be migrated.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        // Makes sure that the fixture really has the old version; otherwise the test could pass
        // without migrating anything.
        QCOMPARE(rawText(file, "PRAGMA user_version"), QString::number(version));

        const GeminiModelChoice choice{QStringLiteral("models/gemini-pro-latest"),
                                       QStringLiteral("Gemini Pro Latest"),
                                       QStringLiteral("models/gemini-1.5-pro-latest"),
                                       QDateTime(QDate(2025, 10, 2), QTime(9, 15), Qt::UTC)};
        KeptConversation conversation;
        conversation.title = QStringLiteral("How much rent?");
        conversation.createdAt = QDateTime(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC);
        // The two times differ by 90 seconds, so the check on updatedAt would notice if the
        // creation time came back in its place.
        conversation.updatedAt = conversation.createdAt.addSecs(90);
        conversation.sentOfferIds = {QStringLiteral("d-7")};
        KeptExchange exchange;
        exchange.question = conversation.title;
        exchange.reply = QStringLiteral("**900** a month.");
        exchange.offerId = QStringLiteral("d-7");
        exchange.offerText = QStringLiteral("{id: d-7}");
        exchange.offerLogo = QStringLiteral("deposit:iVBORw0KGgo=");
        exchange.message = QStringLiteral("{id: d-7} How much rent?");
        // The same exchange twice: both must come back, so they have to be stored under separate
        // keys and not overwrite each other.
        conversation.exchanges = {exchange, exchange};
        {
            StoreService store;
            store.initialize(dir.path());
            // A store that opened read-only or lacked a column could still return the old records,
            // so both are ruled out before anything is written.
            QVERIFY(!store.isReadOnly());
            QCOMPARE(store.missingColumns(), QStringList());
            QCOMPARE(rawText(file, "PRAGMA user_version"), QString::number(StoreService::schemaVersion));
            QCOMPARE(infoStateFromStored(*store.get(CollectionLayout::infoState(), 0)), profile);
            QCOMPARE(int(PreferencesState::fromStored(*store.get(CollectionLayout::preferencesState(), 0))
                             .themeMode),
                     theme);
            // Files of versions 0 and 1 must not hold a model choice yet. For later versions
            // nothing is claimed about one.
            if (version < 2)
                QVERIFY(!store.get(CollectionLayout::assistantModelChoice(), 0));
            store.put(CollectionLayout::assistantModelChoice(), choice.toStored());
            ConversationStore conversations(store);
            // Read before the new conversation is saved, since that one would then be the latest.
            const auto before = conversations.loadLatest();
            QCOMPARE(before.setAside, 0);
            QCOMPARE(before.conversation.has_value(), !keptQuestions.isEmpty());
            if (before.conversation) {
                QStringList questions;
                for (const KeptExchange &e : before.conversation->exchanges) {
                    questions << e.question;
                    QVERIFY(e.offerLogo.isEmpty()); // kept before logos were: the generic mark
                }
                QCOMPARE(questions, keptQuestions);
                QCOMPARE(before.conversation->exchanges.first().offerId, QStringLiteral("c-12"));
            }
            conversation.id = conversations.newId();
            // A new id comes after the one in use: 1 for a file without conversations and 2 for
            // version 3, whose file holds one.
            QCOMPARE(conversation.id, keptQuestions.isEmpty() ? 1 : 2);
            conversations.save(conversation);
        }
        // The second opening finds the file already at the current version, so this reads back
        // what the first run migrated and wrote.
        StoreService again;
        again.initialize(dir.path());
        const auto loaded = ConversationStore(again).load(conversation.id);
        QCOMPARE(loaded.setAside, 0);
        QVERIFY(loaded.conversation);
        QCOMPARE(loaded.conversation->exchanges, conversation.exchanges);
        QCOMPARE(loaded.conversation->sentOfferIds, conversation.sentOfferIds);
        QCOMPARE(loaded.conversation->updatedAt, conversation.updatedAt);
        QCOMPARE(GeminiModelChoice::fromStored(*again.get(CollectionLayout::assistantModelChoice(), 0)),
                 choice);
        // The time is kept as ISO text in UTC, with the Z at its end.
        QCOMPARE(rawText(file, "SELECT chosenAt FROM AssistantModelChoice WHERE id = 0"),
                 QStringLiteral("2025-10-02T09:15:00Z"));
        QCOMPARE(infoStateFromStored(*again.get(CollectionLayout::infoState(), 0)), profile);
    }

    // A write that leaves its checkpoint for later is read back at once, lives in the write-ahead
    // log until checkpoint() copies it into the data file; a write that does not is copied in its
    // commit, as before.
    void checkpointLater() {
        QTemporaryDir dir;
        StoreService store;
        store.initialize(dir.path());
        // Whole megabytes by integer division, so a file smaller than 1 MB counts as 0 and the few
        // pages of an empty store do not disturb the checks.
        const auto dataFileMb = [&] { return QFileInfo(store.filePath()).size() / (1024 * 1024); };
        const auto write = [&](qint64 key, StoreService::Checkpoint checkpoint) {
            KeptExchange exchange;
            exchange.question = QStringLiteral("Question %1").arg(key);
            // One letter takes one byte in UTF-8, so each reply adds 6 MB. That is large enough to
            // tell from the size of the data file whether it has arrived there.
            exchange.reply = QString(6 * 1024 * 1024, u'r');
            StoreBatch batch;
            batch.put(CollectionLayout::conversationExchange(),
                      ConversationStore::toStored(1, key, exchange));
            store.apply(batch, checkpoint);
            return exchange;
        };

        const KeptExchange later = write(0, StoreService::Checkpoint::Later);
        // Still 0: the 6 MB are not in the data file yet, although the read below already returns
        // them.
        QCOMPARE(dataFileMb(), 0);
        // exchangeKey(1, 0) has to give the key that toStored(1, 0, ...) used when writing, and
        // property 2 is the reply.
        QCOMPARE(store.get(CollectionLayout::conversationExchange(), ConversationStore::exchangeKey(1, 0))
                     ->property(2)
                     .toString(),
                 *later.reply);
        store.checkpoint();
        QVERIFY(dataFileMb() >= 6);

        write(1, StoreService::Checkpoint::InCommit);
        // The first 6 MB and these 6 make at least 12, this time without a call to checkpoint().
        QVERIFY(dataFileMb() >= 12);
    }

    void sizeLimitRejectsTheWriteAndKeepsTheOldRecord() {
        QTemporaryDir dir;
        StoreService store;
        store.initialize(dir.path());
        QCOMPARE(rawText(store.filePath(), "PRAGMA journal_mode"), "wal");
        // A record that fits goes in first, so there is something to lose when the next write
        // fails.
        store.put(CollectionLayout::infoState(), infoStateToStored(fullProfile));

        InfoState huge = fullProfile;
        // The statement alone is 1 MB above the limit, so the write fails whatever the other
        // fields take up.
        huge.statementCsv = QString(int(StoreService::sizeLimitBytes + 1024 * 1024), u'x');
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 store.put(CollectionLayout::infoState(), infoStateToStored(huge)));
        // The failed write is undone as a whole: the earlier profile is still there complete, and
        // the store still answers.
        QCOMPARE(infoStateFromStored(*store.get(CollectionLayout::infoState(), 0)), fullProfile);
    }
};

QTEST_GUILESS_MAIN(TstStore)
#include "tst_store.moc"
