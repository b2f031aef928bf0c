// One running instance per data folder: real processes (tests/hardening/instance_probe) claim a
// temporary folder; the app's start-up stops before anything else when the folder is held.
#include "app/application.h"
#include "core/single_instance.h"
#include "ui_helpers.h"

#include <QLockFile>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// A probe process claiming `dir`; its first output line says how the claim went.
struct Probe {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    explicit Probe(const QString &dir) { process->start(QStringLiteral(INSTANCE_PROBE), {dir}); }
    ~Probe() {
        if (process->state() != QProcess::NotRunning) {
            process->closeWriteChannel(); // an owner ends when its input closes
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
    // The next line of output, or "" when none came within `ms`.
    QString line(int ms = 10000) const {
        QDeadlineTimer deadline(ms);
        while (!process->canReadLine() && !deadline.hasExpired())
            process->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        return QString::fromUtf8(process->readLine()).trimmed();
    }
};
} // namespace

class TstSingleInstance : public QObject {
    Q_OBJECT
private slots:
    // A valid configuration, so that the app's own start reaches the data folder's claim (the
    // backend is never asked: a held folder ends the start first).
    void initTestCase() {
        qputenv("QUORVANE_SUPABASE_URL", "http://127.0.0.1:9");
        qputenv("QUORVANE_SUPABASE_ANON_KEY", "anon");
        qputenv("QUORVANE_EMAIL", "service@quorvane.test");
        qputenv("QUORVANE_PASSWORD", "secret");
    }

    // A later start asks the running one to bring its window forward, and ends.
    void laterStartBringsTheFirstForward() {
        QTemporaryDir dir;
        Probe first(dir.path());
        QCOMPARE(first.line(), QStringLiteral("owner"));
        for (int n = 0; n < 2; ++n) {
            Probe later(dir.path());
            QCOMPARE(later.line(), QStringLiteral("forwarded"));
            QVERIFY(later.process->waitForFinished(5000));
            QCOMPARE(first.line(), QStringLiteral("activated"));
        }
        // Another folder is another instance.
        QTemporaryDir other;
        Probe elsewhere(other.path());
        QCOMPARE(elsewhere.line(), QStringLiteral("owner"));
    }

    // The lock of an instance killed with -9 stays behind; the next start takes it over, and a
    // start after that reaches the new holder.
    void lockOfACrashedInstanceIsTakenOver() {
        QTemporaryDir dir;
        {
            Probe crashed(dir.path());
            QCOMPARE(crashed.line(), QStringLiteral("owner"));
            crashed.process->kill();
            QVERIFY(crashed.process->waitForFinished(5000));
        }
        QVERIFY(QFile::exists(dir.filePath("default.lock")));
        Probe next(dir.path());
        QCOMPARE(next.line(), QStringLiteral("owner"));
        Probe later(dir.path());
        QCOMPARE(later.line(), QStringLiteral("forwarded"));
        QCOMPARE(next.line(), QStringLiteral("activated"));
    }

    // A holder that does not answer (here: this test, holding the lock without listening) makes
    // the start say so and stop before anything else: no sign-in, no store.
    void unansweredStartSaysItIsAlreadyRunning() {
        QTemporaryDir dir;
        QLockFile held(dir.filePath("default.lock"));
        QVERIFY(held.tryLock(0));
        {
            Probe later(dir.path());
            QCOMPARE(later.line(), QStringLiteral("refused"));
        }

        Application::Options options;
        options.services.storeDirectory = dir.path();
        options.showWindows = true;
        Application app(std::move(options));
        QSignalSpy running(&app, &Application::alreadyRunning);
        QSignalSpy started(&app, &Application::started);
        QSignalSpy failed(&app, &Application::failed);
        app.start();
        QCOMPARE(running.size(), 1);
        QCOMPARE(running.first().first().toBool(), false);
        QCOMPARE(started.size() + failed.size(), 0);
        QVERIFY(!QFile::exists(dir.filePath("default.sqlite")));
        auto *window = qobject_cast<QQuickWindow *>(app.failureWindow());
        QVERIFY(window);
        QVERIFY(ui::waitForName(window, QStringLiteral("Quorvane is already running.")));
        QVERIFY(ui::findByName(window->contentItem(), QStringLiteral("Quit")));
        QVERIFY(!ui::findByName(window->contentItem(), QStringLiteral("Retry"))); // retrying cannot help
    }

    // The app's own start on a folder a running instance holds: it asks it forward and stops.
    void appStartOnAHeldFolderStops() {
        QTemporaryDir dir;
        Probe first(dir.path());
        QCOMPARE(first.line(), QStringLiteral("owner"));
        Application::Options options;
        options.services.storeDirectory = dir.path();
        options.showWindows = false;
        Application app(std::move(options));
        QSignalSpy running(&app, &Application::alreadyRunning);
        QSignalSpy failed(&app, &Application::failed);
        app.start();
        QCOMPARE(running.size(), 1);
        QCOMPARE(running.first().first().toBool(), true);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(first.line(), QStringLiteral("activated"));
        QVERIFY(!QFile::exists(dir.filePath("default.sqlite")));
    }
};

QTEST_MAIN(TstSingleInstance)
#include "tst_single_instance.moc"
