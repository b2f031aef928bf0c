#include "core/store_service.h"
#include "profile/info_record.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// Waits for the probe to print `line`.
bool waitForLine(QProcess &probe, const QByteArray &line) {
    return QTest::qWaitFor(
               [&] {
                   while (probe.canReadLine())
                       if (probe.readLine().trimmed() == line)
                           return true;
                   return probe.state() == QProcess::NotRunning;
               },
               10000) &&
           probe.state() != QProcess::NotRunning;
}
} // namespace

// The system asks the program to end (logout, shutdown, Ctrl+C, a closed terminal, the desktop's
// session manager ending the session): a profile save under way lands, the store is closed with
// nothing left in its write-ahead log, and the process exits normally with 0.
class TstProcessEnd : public QObject {
    Q_OBJECT
private slots:
    void endsLikeClosingTheWindow_data() {
        QTest::addColumn<int>("signal"); // 0: the session manager's quit instead of a signal
        QTest::addColumn<int>("statementBytes");
        QTest::newRow("SIGTERM during a large save") << int(SIGTERM) << 900'000;
        QTest::newRow("SIGINT during a large save") << int(SIGINT) << 900'000;
        QTest::newRow("SIGHUP during a large save") << int(SIGHUP) << 900'000;
        QTest::newRow("SIGTERM while idle") << int(SIGTERM) << 0;
        QTest::newRow("session manager's quit during a large save") << 0 << 900'000;
        QTest::newRow("session manager's quit while idle") << 0 << 0;
    }
    void endsLikeClosingTheWindow() {
        QFETCH(int, signal);
        QFETCH(int, statementBytes);
        QTemporaryDir dir;
        QProcess probe;
        QStringList arguments{dir.path()};
        if (signal == 0)
            arguments << QStringLiteral("gui");
        probe.start(QStringLiteral(END_PROBE), arguments);
        QVERIFY(waitForLine(probe, "ready"));
        if (statementBytes > 0) {
            probe.write(QByteArray("save ") + QByteArray::number(statementBytes) + '\n');
            QVERIFY(waitForLine(probe, "saving"));
        }
        if (signal == 0)
            probe.write("session-quit\n");
        else
            QVERIFY(::kill(pid_t(probe.processId()), signal) == 0);
        QVERIFY(probe.waitForFinished(10000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);

        // Closed: SQLite removes the write-ahead log when the last connection closes.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("default.sqlite"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("default.sqlite-wal"))));

        StoreService store;
        store.initialize(dir.path());
        const auto record = store.get(CollectionLayout::infoState(), 0);
        if (statementBytes > 0) {
            QVERIFY(record);
            QVERIFY(infoStateFromStored(*record).statementCsv.value_or(QString()).size() >= statementBytes);
        }
    }
};

QTEST_GUILESS_MAIN(TstProcessEnd)
#include "tst_process_end.moc"
