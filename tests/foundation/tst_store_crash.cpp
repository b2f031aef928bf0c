/*
 * A separate writer process prints a "saved" line with a number for each save that returned, and
 * the test kills it after a varying delay. It then opens the same folder and compares the
 * surviving record with the last number read. The record carries that number in several fields, so
 * a mix of two saves shows as a mismatch.
 */
#include "core/store_service.h"
#include "profile/info.h"
#include "profile/info_record.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// A process killed in the middle of saving leaves a store that opens and holds one whole record:
// the last one whose save returned, or the one being saved, never an older one.
class TstStoreCrash : public QObject {
    Q_OBJECT
private slots:
    void killDuringSavesLeavesAWholeRecord_data() {
        QTest::addColumn<int>("delayMs");
        for (int delay : {30, 120, 250, 400, 700})
            QTest::addRow("kill after %d ms", delay) << delay;
    }
    void killDuringSavesLeavesAWholeRecord() {
        QFETCH(int, delayMs);
        QTemporaryDir dir;
        QProcess writer;
        writer.start(QStringLiteral(PROFILE_SAVE_LOOP), {dir.path()});
        QVERIFY(writer.waitForReadyRead(10000)); // the first record is saved
        QTest::qWait(delayMs);
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(5000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        const QList<QByteArray> lines = writer.readAllStandardOutput().trimmed().split('\n');
        QVERIFY(lines.last().startsWith("saved "));
        // Skips the six characters of "saved ", so "saved 41" gives 41; text that is no number
        // gives 0 and fails the next check.
        const qint64 lastReturned = lines.last().mid(6).toLongLong();
        QVERIFY(lastReturned >= 1);

        StoreService store;
        store.initialize(dir.path());
        const auto record = store.get(CollectionLayout::infoState(), 0);
        QVERIFY(record);
        const InfoState s = infoStateFromStored(*record);
        QVERIFY(s.name && s.accountName && s.statementCsv);
        const qint64 n = s.name->toLongLong();
        // The kill can land after a save took hold but before its line came out: after "saved 41",
        // both 41 and 42 pass.
        QVERIFY2(n == lastReturned || n == lastReturned + 1,
                 qPrintable(QStringLiteral("survivor %1, last returned save %2").arg(n).arg(lastReturned)));
        QCOMPARE(*s.accountName, *s.name);
        QCOMPARE(s.statementCsv->section(u'\n', 0, 0), *s.name);
        // For 42 this is 2 + 1 + 200000 = 200003 characters, ending in 'q', since 42 % 26 is 16.
        QCOMPARE(s.statementCsv->size(), s.name->size() + 1 + 200000);
        QCOMPARE(s.statementCsv->back(), QChar(u'a' + int(n % 26)));
    }
};

QTEST_GUILESS_MAIN(TstStoreCrash)
#include "tst_store_crash.moc"
