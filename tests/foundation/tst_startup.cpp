/*
 * Starts the whole Application against a local backend and checks which requests it makes, in what
 * order, and when the store file appears. The backend and a temporary home folder are shared by
 * the tests, so init() resets the one, empties the other and marks the request log before each
 * test. The session is kept in an in-memory keychain held by a shared pointer: handing the same
 * keychain to makeApp() twice plays a restart, and a new one plays a first run. Tokens expire in
 * real time, so some tests wait for seconds on purpose.
 */
#include "app/application.h"
#include "backend/key_value_storage.h"
#include "backend/supabase_client.h"
#include "local_backend.h"
#include "shared_storage.h"
#include "ui_helpers.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Reads one small table and waits for the answer (nothing after 10 s).
std::optional<Result<QJsonArray>> readCategories(SupabaseClient &client, QObject *context) {
    // An empty optional means that no answer came in time, while a failed Result is an answer too.
    // Callers therefore check has_value() before ok().
    std::optional<Result<QJsonArray>> rows;
    client.selectRows("DepositAvailableCategories", QUrlQuery("select=*"), context,
                      [&](Result<QJsonArray> r) { rows = std::move(r); });
    (void)QTest::qWaitFor([&] { return rows.has_value(); }, 10000);
    return rows;
}
} // namespace

class TstStartup : public QObject {
    Q_OBJECT
    LocalBackend m_backend;
    QTemporaryDir m_home;

    std::unique_ptr<Application> makeApp(std::shared_ptr<MemoryKeyValueStorage> keychain,
                                         bool windows = false) {
        Application::Options options;
        options.services.storeDirectory = m_home.filePath("Documents/Quorvane");
        // The application owns its secrets storage, so each one gets its own SharedStorage around
        // the common keychain. That lets the stored session outlive the application that wrote it.
        options.services.secrets = std::make_unique<SharedStorage>(std::move(keychain));
        options.showWindows = windows;
        return std::make_unique<Application>(std::move(options));
    }
    // Must name the same folder as storeDirectory in makeApp(), or the checks that no store exists
    // would pass for the wrong reason.
    QString storeFile() const { return m_home.filePath("Documents/Quorvane/default.sqlite"); }

private slots:
    // makeApp() passes neither an address nor a key, so the environment has to be exported before
    // the first application starts.
    void initTestCase() {
        QVERIFY(m_backend.start());
        m_backend.exportEnvironment();
    }
    // Runs before each test. The log is marked last, so the counts in a test begin with its own
    // requests.
    void init() {
        QVERIFY(m_backend.reset());
        QDir(m_home.filePath("Documents")).removeRecursively();
        m_backend.markLog();
    }

    void firstRunSignsInOnceBeforeTheStoreOpens_secondRunReusesTheSession() {
        auto keychain = std::make_shared<MemoryKeyValueStorage>();
        {
            auto app = makeApp(keychain);
            // Starts as true so that the check below also fails when sessionChanged is never
            // emitted. The lambda looks at the disk at the moment of the signal, which is what
            // proves the order.
            bool storeExistedAtSignIn = true;
            connect(&app->services().supabase(), &SupabaseClient::sessionChanged, this,
                    [&] { storeExistedAtSignIn = QFile::exists(storeFile()); });
            QSignalSpy started(app.get(), &Application::started);
            app->start();
            QVERIFY(started.wait(10000));
            QVERIFY(!storeExistedAtSignIn);
            QVERIFY(QFile::exists(storeFile()));
        }
        const auto firstRun = m_backend.requests("/auth/v1/token");
        QCOMPARE(firstRun.size(), 1);
        QCOMPARE(countGrants(firstRun, "password"), 1);

        // The session never reaches the log or the store file in the clear.
        QFile log(storeFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(!log.readAll().contains("refresh"));

        // Marks the log again to leave the first run's sign-in out of the count for the second.
        m_backend.markLog();
        auto second = makeApp(keychain);
        QSignalSpy started(second.get(), &Application::started);
        second->start();
        // With a stored session started may be emitted inside start(). Calling wait() alone would
        // then sit out its 10 s for a second signal, so the count is looked at first.
        QVERIFY(started.count() == 1 || started.wait(10000));
        QVERIFY(m_backend.requests("/auth/v1/token").isEmpty());
        QVERIFY(second->services().supabase().hasSession());
    }

    void rejectedSignInOpensNoStoreAndShowsTheFailureWindow() {
        QVERIFY(m_backend.control({{"rejectSignIn", true}}));
        auto app = makeApp(std::make_shared<MemoryKeyValueStorage>(), true);
        QSignalSpy failed(app.get(), &Application::failed);
        QSignalSpy started(app.get(), &Application::started);
        app->start();
        QVERIFY(failed.wait(10000));
        // The signal carries the failed step, then the detail text, then a text that the window
        // must show. The checks below pick them by these positions.
        QCOMPARE(failed.first().first().value<Application::Step>(), Application::Step::SignIn);
        QVERIFY(!QFile::exists(storeFile()));
        QCOMPARE(started.count(), 0);

        auto *window = qobject_cast<QQuickWindow *>(app->failureWindow());
        QVERIFY(window);
        QVERIFY(ui::waitForName(window, failed.first().at(2).toString()));
        QVERIFY(ui::findByName(window->contentItem(), "Quit"));
        QQuickItem *retry = ui::findByName(window->contentItem(), "Retry");
        QVERIFY(retry);
        // Nothing secret in what the user sees.
        const QString detail = failed.first().at(1).toString();
        QVERIFY(!detail.contains(m_backend.credentials().password));
        QVERIFY(!detail.contains(m_backend.credentials().anonKey));

        // The backend accepts sign-ins again before the click. Retry works within the same
        // application, so the spy connected before the failure also sees this start.
        QVERIFY(m_backend.control({{"rejectSignIn", false}}));
        ui::click(retry);
        QVERIFY(started.wait(10000));
        QVERIFY(QFile::exists(storeFile()));
    }

    // A first run signs in with a token that lives 8 s (renewed 4 s before expiry); the next run
    // starts 5 s later with that stored token about to expire and at once asks for rows.
    std::optional<Result<QJsonArray>> restartWithAnExpiringTokenAndRead() {
        // Qt Test runs only slots that return void, so this one is a helper and not a test,
        // although it stands among the private slots. It returns nothing when a start times out or
        // the backend refuses the setting.
        auto keychain = std::make_shared<MemoryKeyValueStorage>();
        if (!m_backend.control({{"tokenLifetimeSeconds", 8}}))
            return std::nullopt;
        {
            auto first = makeApp(keychain);
            QSignalSpy started(first.get(), &Application::started);
            first->start();
            if (!started.wait(10000))
                return std::nullopt;
        }
        // After 5 of its 8 seconds the token has about 3 left. That is inside the 4 second margin
        // but not yet expired, so a renewal is due as soon as the next run starts.
        QTest::qWait(5000);
        // The renewed token gets an hour, so no second renewal can fall into the requests counted
        // from here on.
        m_backend.control({{"tokenLifetimeSeconds", 3600}});
        m_backend.markLog();
        auto app = makeApp(keychain);
        QSignalSpy started(app.get(), &Application::started);
        app->start();
        if (started.count() == 0 && !started.wait(10000))
            return std::nullopt;
        const auto rows = readCategories(app->services().supabase(), this);
        QTest::qWait(300); // nothing further may follow
        return rows;
    }

    void expiringTokenIsRefreshedBeforeARequest() {
        const auto rows = restartWithAnExpiringTokenAndRead();
        QVERIFY(rows.has_value());
        QVERIFY2(rows->ok(), qPrintable(rows->failure().message));
        const auto log = m_backend.requests();
        // Exactly two requests, with the refresh first. A read sent with the old token would
        // change the order or add a third.
        QCOMPARE(log.size(), 2);
        QVERIFY(log.first().value("query").toString().contains("grant_type=refresh_token"));
        QVERIFY(log.last().value("path").toString().startsWith("/rest/v1/DepositAvailableCategories"));
    }

    void rejectedRefreshSignsInAgain() {
        // The first run inside the helper signs in with the password, so this switch takes effect
        // only in the second.
        QVERIFY(m_backend.control({{"rejectRefresh", true}}));
        const auto rows = restartWithAnExpiringTokenAndRead();
        QVERIFY(rows.has_value());
        QVERIFY2(rows->ok(), qPrintable(rows->failure().message));
        const auto auth = m_backend.requests("/auth/v1/token");
        QCOMPARE(countGrants(auth, "refresh_token"), 1);
        QCOMPARE(countGrants(auth, "password"), 1);
        // One read in all: it waited for the new sign-in and was not first tried with the old
        // token.
        QCOMPARE(m_backend.requests("/rest/v1/").size(), 1);
    }

    void shortLivedTokensAreNotRenewedInALoop() {
        // The lifetime equals the 4 second margin, so renewing by the margin alone would be due at
        // once, and again after each renewal. With a renewal about every 2 s the next would come
        // near 4 s, after the wait below has ended.
        QVERIFY(m_backend.control({{"tokenLifetimeSeconds", 4}}));
        auto app = makeApp(std::make_shared<MemoryKeyValueStorage>());
        QSignalSpy started(app.get(), &Application::started);
        app->start();
        QVERIFY(started.wait(10000));
        QTest::qWait(3000); // one renewal at about 2 s, none before
        QCOMPARE(countGrants(m_backend.requests("/auth/v1/token"), "refresh_token"), 1);
    }

    void sessionTheServerNoLongerAcceptsIsRenewedOnce() {
        // A session kept from an earlier server: unknown tokens that have not expired yet.
        auto keychain = std::make_shared<MemoryKeyValueStorage>();
        // The expiry lies an hour ahead, so the clock gives the client no reason to renew. Only
        // the server's refusal can tell it that the token is of no use.
        SupabaseSession stale{"not.a.token", "unknown-refresh-token",
                              QDateTime::currentDateTimeUtc().addSecs(3600), QDateTime::currentDateTimeUtc()};
        // The storage key is derived from the server's address and its anon key. Under any other
        // key the session would not be found and the start would sign in with the password.
        keychain->write(SupabaseClient::sessionStorageKey(m_backend.url(), m_backend.credentials().anonKey),
                        stale.toJsonText());
        auto app = makeApp(keychain);
        QSignalSpy started(app.get(), &Application::started);
        app->start();
        QVERIFY(started.count() == 1 || started.wait(10000));
        QVERIFY(m_backend.requests("/auth/v1/token").isEmpty()); // restored: no sign-in at start

        const auto rows = readCategories(app->services().supabase(), this);
        QVERIFY(rows.has_value());
        QVERIFY2(rows->ok(), qPrintable(rows->failure().message));
        QVERIFY(!rows->value().isEmpty());
        const auto log = m_backend.requests();
        QCOMPARE(log.size(), 4); // refused read, refused refresh, sign-in, read
        // Each way of recovering is tried once: a refused refresh leads to the password and not to
        // another refresh.
        QCOMPARE(countGrants(log, "refresh_token"), 1);
        QCOMPARE(countGrants(log, "password"), 1);
        QVERIFY(log.last().value("path").toString().startsWith("/rest/v1/"));
    }
};

// The failure window and the click on Retry need a GUI application, unlike the router and store
// tests.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
