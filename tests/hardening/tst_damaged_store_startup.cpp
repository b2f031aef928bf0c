// Start-up with a local store that cannot be used as it is: a damaged file is set aside and the
// program starts afresh; a folder in the file's place stops in the failure window.
#include "app/app_container.h"
#include "app/application.h"
#include "backend/key_value_storage.h"
#include "core/error_reporter.h"
#include "core/store_service.h"
#include "local_backend.h"
#include "profile/info_notifier.h"
#include "profile/info_record.h"
#include "profile_builder.h"
#include "ui_helpers.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A file that is missing or cannot be opened reads as empty, the same as an empty file.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check in here marks the test as failed but returns only from this helper; the caller
// goes on.
void writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A complete profile whose statement spans many pages of the file.
void writeProfile(const QString &dir) {
    // Local to this function, so the test's own store object is gone before the caller reads and
    // damages the file.
    StoreService store;
    store.initialize(dir);
    const InfoState profile = ProfileBuilder().bankAccount(
        BankAccountTypeLevel5::savingsAccount, QStringLiteral("Everyday"),
        QStringLiteral("Date,Amount\n") + QStringLiteral("2024-01-02,-12.5\n").repeated(20000));
    store.put(CollectionLayout::infoState(), infoStateToStored(profile));
}
} // namespace

// Each test prepares the folder first and only then starts an Application on it, so that start-up
// itself meets the damage. Spies are attached between makeApp() and start(), which keeps signals
// sent early in start-up from being missed.
class TstDamagedStoreStartup : public QObject {
    Q_OBJECT
    LocalBackend m_backend;
    QTemporaryDir m_home;

    QString storeDir() const { return m_home.filePath("Documents/Quorvane"); }
    QString storeFile() const { return storeDir() + "/default.sqlite"; }
    std::unique_ptr<Application> makeApp(bool windows) {
        Application::Options options;
        options.services.storeDirectory = storeDir();
        options.services.secrets = std::make_unique<MemoryKeyValueStorage>();
        options.showWindows = windows;
        return std::make_unique<Application>(std::move(options));
    }

private slots:
    void initTestCase() {
        QAccessible::setActive(true); // controls answer accessibility actions as under a screen reader
        QVERIFY(m_backend.start());
        m_backend.exportEnvironment();
    }
    // Runs before each test and each data row. The store folder lies under Documents, so files set
    // aside by one row cannot be counted in the next.
    void init() { QDir(m_home.filePath("Documents")).removeRecursively(); }

    void damagedFileIsSetAsideAndTheAppStartsAfresh_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("random bytes") << "random";
        QTest::newRow("truncated file") << "truncated";
        QTest::newRow("damaged pages") << "pages";
        QTest::newRow("damaged pages with a -wal beside") << "pages+wal";
    }
    void damagedFileIsSetAsideAndTheAppStartsAfresh() {
        QFETCH(QString, damage);
        QVERIFY(QDir().mkpath(storeDir()));
        if (damage == "random") {
            QByteArray junk(64 * 1024, Qt::Uninitialized);
            // The fixed seed gives the same bytes on every run. The 65536 bytes are filled as
            // 16384 four-byte values, so the size must stay a multiple of four.
            QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(junk.data()), junk.size() / 4);
            writeAll(storeFile(), junk);
        } else {
            // The other three kinds of damage start from a sound store, so what is broken is a
            // file that really held a profile.
            writeProfile(storeDir());
            QByteArray bytes = readAll(storeFile());
            QVERIFY(bytes.size() > 100 * 1024);
            // Truncation keeps the first third. Both "pages" rows take the other branch, which
            // overwrites bytes 4096 to 12287 and leaves the file's length and its first 4096 bytes
            // as they were.
            if (damage == "truncated")
                bytes.truncate(bytes.size() / 3);
            else
                bytes.replace(4096, 8192, QByteArray(8192, '\xA5')); // the tables' first pages
            writeAll(storeFile(), bytes);
            if (damage == "pages+wal")
                writeAll(storeFile() + "-wal", QByteArray("not a log of this store").repeated(100));
        }
        // Taken after the damage and before start-up, because a new file will stand at this path
        // afterwards.
        const QByteArray before = readAll(storeFile());
        const QByteArray walBefore = readAll(storeFile() + "-wal");

        auto app = makeApp(false);
        QSignalSpy notices(&app->services().errors(), &ErrorReporter::noticeRequested);
        QSignalSpy started(app.get(), &Application::started);
        QSignalSpy failed(app.get(), &Application::failed);
        app->start();
        // wait() counts only signals that arrive after it is called, so this relies on start()
        // returning before started is sent.
        QVERIFY(started.wait(10000));
        QCOMPARE(failed.size(), 0);

        // The old file sits beside the new one, byte for byte, and the notice says where.
        const QStringList aside =
            QDir(storeDir()).entryList({"default.sqlite.damaged-*"}, QDir::Files, QDir::Name);
        QVERIFY2(!aside.isEmpty(), qPrintable(QDir(storeDir()).entryList().join(", ")));
        // The pattern also matches a "-wal" file set aside. Sorted by name, the shorter database
        // name comes before the same name with "-wal" added, so first() is the database.
        const QString asidePath = storeDir() + u'/' + aside.first();
        QCOMPARE(readAll(asidePath), before);
        if (damage == "pages+wal")
            QCOMPARE(readAll(asidePath + "-wal"), walBefore);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), Application::setAsideNotice(asidePath));
        QVERIFY(notices.first().first().toString().contains(QDir::toNativeSeparators(asidePath)));
        QVERIFY(notices.first().at(1).toBool()); // it names where the file went: stays until closed

        // A new user: an empty profile, saved in a sound new store.
        InfoNotifier *profile = app->container()->infoProvider();
        QVERIFY(!profile->state().name);
        QVERIFY(!profile->isFilled());
        QVERIFY(profile->setState(
            [](InfoState s) { return s.copyWith([](InfoState &c) { c.name = "Grace"; }); }));
        // The application goes first, so the name read below comes from the file and not from its
        // memory. The profile pointer came from the app's container and must not be used from here
        // on.
        app.reset();
        StoreService reopened;
        reopened.initialize(storeDir());
        QCOMPARE(infoStateFromStored(*reopened.get(CollectionLayout::infoState(), 0)).name,
                 std::optional<QString>("Grace"));
    }

    void folderInTheFilesPlaceShowsTheFailureWindow() {
        // Creates a folder that bears the data file's own name.
        QVERIFY(QDir().mkpath(storeFile()));
        auto app = makeApp(true);
        QSignalSpy failed(app.get(), &Application::failed);
        QSignalSpy started(app.get(), &Application::started);
        app->start();
        QVERIFY(failed.wait(10000));
        QCOMPARE(failed.first().first().value<Application::Step>(), Application::Step::Store);
        const QString words = failed.first().at(2).toString();
        QVERIFY2(words.startsWith("A folder is in the place of Quorvane's data file"), qPrintable(words));
        auto *window = qobject_cast<QQuickWindow *>(app->failureWindow());
        QVERIFY(window);
        QVERIFY(ui::waitForName(window, words));
        QVERIFY(QFileInfo(storeFile()).isDir()); // nothing was moved or deleted

        // Clears the obstacle while the failure window is still up, so the retry has to succeed
        // within the same Application.
        QVERIFY(QDir(storeFile()).removeRecursively());
        QQuickItem *retry = ui::findByName(window->contentItem(), "Retry");
        QVERIFY(retry);
        QVERIFY(ui::press(retry));
        ui::click(retry); // a second activation while the first retry runs changes nothing
        // The start may already have finished during the press or click, and wait() would not see
        // a signal that is past, so the count is checked first.
        QVERIFY(started.count() == 1 || started.wait(10000));
        // Leaves time for a second start to show itself; without the pause the count could be read
        // too early.
        QTest::qWait(200);
        QCOMPARE(started.count(), 1);
        QVERIFY(QFileInfo(storeFile()).isFile());
    }
};

// Unlike a guiless main, this one creates a GUI application, which the failure window needs.
QTEST_MAIN(TstDamagedStoreStartup)
#include "tst_damaged_store_startup.moc"
