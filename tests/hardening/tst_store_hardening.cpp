// The local store against files written by other versions, damaged files and a hostile host.
#include "core/error_reporter.h"
#include "core/store_service.h"
#include "profile/info.h"
#include "profile/info_notifier.h"
#include "profile/info_record.h"
#include "profile_builder.h"
#include "raw_sqlite.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const InfoState ada = ProfileBuilder().name(QStringLiteral("Ada"));
const InfoState grace = ProfileBuilder().name(QStringLiteral("Grace"));

int mode(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Runs the store probe on `dir`, as another user when this test runs as root (root writes
// anything). Returns its output lines.
QStringList probe(const QString &dir, const QStringList &extra = {}) {
    QProcess p;
    QStringList args{dir};
    args += extra;
    if (::geteuid() == 0)
        p.start(QStringLiteral("setpriv"),
                QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", QStringLiteral(STORE_PROBE)} +
                    args);
    else
        p.start(QStringLiteral(STORE_PROBE), args);
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
}
} // namespace

class TstStoreHardening : public QObject {
    Q_OBJECT
private slots:
    // A newer version added a column: this version's saves keep its value.
    void columnsOfANewerVersionSurviveASave() {
        QTemporaryDir dir;
        QString file;
        {
            StoreService store;
            store.initialize(dir.path());
            file = store.filePath();
            store.put(CollectionLayout::infoState(), infoStateToStored(ada));
        }
        QVERIFY(rawExec(file, "ALTER TABLE InfoState ADD COLUMN \"nickname\" TEXT; "
                              "UPDATE InfoState SET nickname = 'Countess' WHERE id = 0"));
        StoreService store;
        store.initialize(dir.path());
        store.put(CollectionLayout::infoState(), infoStateToStored(grace));
        QCOMPARE(rawText(file, "SELECT nickname FROM InfoState WHERE id = 0"), "Countess");
        QCOMPARE(rawText(file, "SELECT name FROM InfoState WHERE id = 0"), "Grace");
    }

    // Two holders on one file: B was built before A imported a statement. B's next save must not
    // put the old record back; it takes the stored one and says so, and saves normally after that.
    void aStaleHolderNeverOverwritesANewerRecord() {
        QTemporaryDir dir;
        StoreService storeA;
        StoreService storeB;
        storeA.initialize(dir.path());
        storeB.initialize(dir.path());
        ErrorReporter errorsA;
        ErrorReporter errorsB;
        InfoNotifier holderB(storeB, errorsB); // started earlier: an empty profile
        InfoNotifier holderA(storeA, errorsA);
        QSignalSpy noticesA(&errorsA, &ErrorReporter::noticeRequested);
        QSignalSpy noticesB(&errorsB, &ErrorReporter::noticeRequested);

        QString statement = QStringLiteral("Date,Description,Amount\n");
        while (statement.size() < 987876)
            statement += QStringLiteral("2026-11-02,Grocery store purchase,-42.17\n");
        statement.truncate(987876);
        QVERIFY(holderA.setState([&](InfoState s) {
            s = ProfileBuilder()
                    .name(QStringLiteral("Ada"))
                    .accountType(SupabaseCustomerType::business)
                    .hasBankAccount(false)
                    .bankAccounts(BankAccounts::liability)
                    .bankAccountType(BankAccountType::checking)
                    .build();
            s.statementCsv = statement;
            return s;
        }));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stored profile changed"));
        QVERIFY(!holderB.setState([](InfoState s) {
            s.name = QStringLiteral("Grace");
            return s;
        }));
        QCOMPARE(noticesB.size(), 1);
        QCOMPARE(noticesB.first().first().toString(),
                 QStringLiteral("Your profile was changed elsewhere and has been reloaded."));
        QCOMPARE(holderB.state().statementCsv->size(), 987876);
        QCOMPARE(holderB.state().name, std::optional<QString>("Ada"));
        QCOMPARE(infoStateFromStored(*storeA.get(CollectionLayout::infoState(), 0)).statementCsv->size(),
                 987876);

        // B is up to date now: its change is saved, over the statement it reloaded.
        QVERIFY(holderB.setState([](InfoState s) {
            s.name = QStringLiteral("Grace");
            return s;
        }));
        const InfoState stored = infoStateFromStored(*storeA.get(CollectionLayout::infoState(), 0));
        QCOMPARE(stored.name, std::optional<QString>("Grace"));
        QCOMPARE(stored.statementCsv, std::optional<QString>(statement));
        // And now A is the stale one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stored profile changed"));
        QVERIFY(!holderA.setState([](InfoState s) {
            s.accountName = QStringLiteral("Everyday");
            return s;
        }));
        QCOMPARE(holderA.state().name, std::optional<QString>("Grace"));
        QVERIFY(!holderA.state().accountName);
        QCOMPARE(noticesA.size(), 1);
        QCOMPARE(noticesB.size(), 1);
    }

    // A column the file lacks is reported and reads as absent, never as its own name.
    void missingColumnIsReportedAndReadsAsAbsent() {
        QTemporaryDir dir;
        const QString file = dir.filePath("default.sqlite");
        QVERIFY(rawExec(file, "CREATE TABLE InfoState (id INTEGER PRIMARY KEY NOT NULL, name TEXT, "
                              "accountType TEXT, hasBankAccount INTEGER, bankAccounts TEXT, "
                              "bankAccountType TEXT, bankAccountTypeLevel5 TEXT, statementCsv TEXT); "
                              "INSERT INTO InfoState (id, name) VALUES (0, 'Ada'); PRAGMA user_version = 1"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no column InfoState.accountName"));
        StoreService store;
        store.initialize(dir.path());
        QCOMPARE(store.missingColumns(), QStringList{"InfoState.accountName"});
        const InfoState read = infoStateFromStored(*store.get(CollectionLayout::infoState(), 0));
        QCOMPARE(read.name, std::optional<QString>("Ada"));
        QVERIFY(!read.accountName);
        // Saving works again and keeps the field.
        InfoState next = read;
        next.accountName = QStringLiteral("Everyday");
        store.put(CollectionLayout::infoState(), infoStateToStored(next));
        QCOMPARE(infoStateFromStored(*store.get(CollectionLayout::infoState(), 0)), next);
    }

    // A store from a newer version is read but never written.
    void newerSchemaVersionRefusesWrites() {
        QTemporaryDir dir;
        QString file;
        {
            StoreService store;
            store.initialize(dir.path());
            file = store.filePath();
            store.put(CollectionLayout::infoState(), infoStateToStored(ada));
        }
        QCOMPARE(rawText(file, "PRAGMA user_version"), QString::number(StoreService::schemaVersion));
        QVERIFY(
            rawExec(file, "PRAGMA user_version = " + QByteArray::number(StoreService::schemaVersion + 1)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("newer version"));
        StoreService store;
        store.initialize(dir.path());
        QVERIFY(store.isReadOnly());
        QCOMPARE(infoStateFromStored(*store.get(CollectionLayout::infoState(), 0)), ada);
        try {
            store.put(CollectionLayout::infoState(), infoStateToStored(grace));
            QFAIL("the write went through");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::NewerVersion);
        }
        // The profile holder keeps the change for this run and says why it was not saved.
        ErrorReporter errors;
        InfoNotifier holder(store, errors);
        QSignalSpy notices(&errors, &ErrorReporter::noticeRequested);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saving the profile failed"));
        QVERIFY(
            !holder.setState([](InfoState s) { return s.copyWith([](InfoState &c) { c.name = "Grace"; }); }));
        QCOMPARE(holder.state().name, std::optional<QString>("Grace"));
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().first().toString().contains("newer version"));
        QCOMPARE(rawText(file, "SELECT name FROM InfoState WHERE id = 0"), "Ada");
    }

    // The statement is private: folder 0700, data file and side files 0600, also for a store an
    // earlier version left readable by everyone.
    void filesArePrivateToTheUser() {
        QTemporaryDir home;
        const QString dir = home.filePath("Documents/Quorvane");
        {
            const mode_t old = ::umask(022);
            StoreService store;
            store.initialize(dir);
            store.put(CollectionLayout::infoState(), infoStateToStored(ada));
            ::umask(old);
            QCOMPARE(mode(dir), 0700);
            QCOMPARE(mode(store.filePath()), 0600);
            QCOMPARE(mode(store.filePath() + "-wal"), 0600);
            QCOMPARE(mode(store.filePath() + "-shm"), 0600);
        }
        const QString file = dir + "/default.sqlite";
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
        StoreService store;
        store.initialize(dir);
        QCOMPARE(mode(dir), 0700);
        QCOMPARE(mode(file), 0600);
    }

    // A label this version does not know reads as absent and leaves one log line per property.
    void unknownLabelIsLoggedOnce() {
        QTemporaryDir dir;
        StoreService store;
        store.initialize(dir.path());
        store.put(CollectionLayout::infoState(), infoStateToStored(ada));
        QVERIFY(rawExec(store.filePath(), "UPDATE InfoState SET bankAccounts = 'equity' WHERE id = 0"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("InfoState.bankAccounts .*does not know"));
        QVERIFY(!infoStateFromStored(*store.get(CollectionLayout::infoState(), 0)).bankAccounts);
        QTest::failOnWarning(QRegularExpression("InfoState.bankAccounts"));
        QVERIFY(!infoStateFromStored(*store.get(CollectionLayout::infoState(), 0)).bankAccounts);
    }

    // Pages damaged while the store is open: reads and saves fail as store errors (the start-up
    // step turns a damaged read into setting the file aside), never as a crash.
    void pagesDamagedAfterOpenFailAsStoreErrors() {
        QTemporaryDir dir;
        StoreService store;
        store.initialize(dir.path());
        InfoState big = ada;
        big.statementCsv =
            QStringLiteral("Date,Amount\n") + QStringLiteral("2024-01-02,-12.5\n").repeated(20000);
        store.put(CollectionLayout::infoState(), infoStateToStored(big));
        ErrorReporter errors;
        InfoNotifier holder(store, errors);
        // Pages of the statement go bad; another program's change makes the open connection
        // read the file again.
        QVERIFY(rawExec(store.filePath(), "PRAGMA wal_checkpoint(TRUNCATE)"));
        {
            QFile file(store.filePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(10 * 4096)); // past the tables' root pages, inside the statement
            QCOMPARE(file.write(QByteArray(8192, '\xA5')), 8192);
        }
        QVERIFY(rawExec(store.filePath(),
                        "INSERT OR REPLACE INTO PreferencesState (id, themeMode) VALUES (0, 2)"));
        try {
            InfoNotifier again(store, errors);
            QFAIL("a damaged record was read");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::Damaged);
        }
        QSignalSpy notices(&errors, &ErrorReporter::noticeRequested);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saving the profile failed"));
        QVERIFY(
            !holder.setState([](InfoState s) { return s.copyWith([](InfoState &c) { c.name = "Grace"; }); }));
        QCOMPARE(notices.size(), 1);
    }

    // Causes the user can act on get their own kind (and so their own words at start-up).
    void hostileHostCases_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("folder in the file's place")
            << "directory" << int(StoreError::Kind::DirectoryInTheWay) << "A folder is in the place";
        QTest::newRow("read-only file")
            << "read-only" << int(StoreError::Kind::ReadOnly) << "Quorvane cannot write its data file";
        QTest::newRow("full disk") << "full" << int(StoreError::Kind::DiskFull) << "Your disk is full";
    }
    void hostileHostCases() {
        QFETCH(QString, setup);
        QTemporaryDir home;
        QVERIFY(QFile::setPermissions(home.path(),
                                      QFile::permissions(home.path()) | QFile::ReadOther | QFile::ExeOther));
        const QString dir = home.filePath("Quorvane");
        const QString file = dir + "/default.sqlite";
        QStringList extra;
        if (setup == "directory") {
            QVERIFY(QDir().mkpath(file));
        } else if (setup == "read-only") {
            {
                StoreService store;
                store.initialize(dir);
                store.put(CollectionLayout::infoState(), infoStateToStored(ada));
            }
            QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0444), 0);
        } else {
            QVERIFY(QDir().mkpath(dir));
            QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0777), 0);
            extra << "--file-size-limit"
                  << "6000";
        }
        QFile before(file);
        const QByteArray bytes = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
        const QStringList out = probe(dir, extra);
        QFETCH(int, kind);
        QCOMPARE(out.value(0), QString::number(kind));
        QFETCH(QString, words);
        QVERIFY2(out.value(1).startsWith(words) || out.value(1).contains(words), qPrintable(out.join(" | ")));
        // Nothing was deleted or changed.
        if (setup == "read-only") {
            QFile after(file);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), bytes);
        }
        if (setup == "directory")
            QVERIFY(QFileInfo(file).isDir());
    }
};

QTEST_GUILESS_MAIN(TstStoreHardening)
#include "tst_store_hardening.moc"
