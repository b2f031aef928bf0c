// A stored backend session belongs to the backend that issued it.
#include "app/application.h"
#include "backend/key_value_storage.h"
#include "backend/supabase_client.h"
#include "core/http_service.h"
#include "local_backend.h"
#include "shared_storage.h"
#include "ui_helpers.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Collects the authorization headers in log order. A request whose header is missing or empty adds
// nothing, so an empty result means that none of them carried a token.
QStringList authorizations(const QList<QJsonObject> &requests) {
    QStringList out;
    for (const QJsonObject &r : requests) {
        const QString value = r.value("headers").toObject().value("authorization").toString();
        if (!value.isEmpty())
            out << value;
    }
    return out;
}
} // namespace

class TstSessionPerBackend : public QObject {
    Q_OBJECT
    LocalBackend m_a;
    LocalBackend m_b; // the backend the settings name
    QTemporaryDir m_home;

    // Signs in at backend A as an earlier run against it did, into `keychain`. Also leaves the
    // session under the single entry that earlier versions used for every backend.
    bool storeSessionOfA(const std::shared_ptr<MemoryKeyValueStorage> &keychain) {
        // The client and its HTTP service live just for this call, so the keychain is all that
        // carries A's session on to the app.
        HttpService http;
        SharedStorage storage(keychain);
        SupabaseClient client(http, storage);
        // Unset while the sign-in is pending. A failed initialize() has to set it too: the nested
        // sign-in then never runs, and the wait below would last its full 10 seconds.
        std::optional<bool> ok;
        client.initialize(m_a.url(), m_a.credentials().anonKey, {}, this, [&](Result<Done> r) {
            if (!r.ok()) {
                ok = false;
                return;
            }
            client.signInWithPassword(m_a.credentials().email, m_a.credentials().password, this,
                                      [&](Result<Done> s) { ok = s.ok(); });
        });
        if (!QTest::qWaitFor([&] { return ok.has_value(); }, 10000) || !*ok || !client.session())
            return false;
        keychain->write(QStringLiteral("supabase.session"), client.session()->toJsonText());
        return true;
    }

    std::unique_ptr<Application> makeApp(std::shared_ptr<MemoryKeyValueStorage> keychain, bool windows) {
        Application::Options options;
        // The apps of all tests share this folder. One instance may hold a folder at a time, so a
        // test's app has to be gone before the next test starts its own; the unique_ptr sees to
        // that.
        options.services.storeDirectory = m_home.filePath("Documents/Quorvane");
        options.services.secrets = std::make_unique<SharedStorage>(std::move(keychain));
        options.showWindows = windows;
        return std::make_unique<Application>(std::move(options));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_a.start());
        QVERIFY(m_b.start());
        // B alone is exported, so the app can know of A only through what the keychain holds.
        m_b.exportEnvironment();
    }
    void init() {
        QVERIFY(m_a.reset());
        QVERIFY(m_b.reset());
        // The tests compare exact request counts, so entries of an earlier test must not show up
        // in what requests() returns.
        m_b.markLog();
    }

    void otherBackendsSessionIsNeverSent() {
        auto keychain = std::make_shared<MemoryKeyValueStorage>();
        QVERIFY(storeSessionOfA(keychain));
        auto app = makeApp(keychain, false);
        QSignalSpy started(app.get(), &Application::started);
        app->start();
        // wait() sees only emissions that come after it is called; the count covers a signal
        // emitted inside start().
        QVERIFY(started.count() == 1 || started.wait(10000));
        const auto log = m_b.requests();
        // One request in total and one password grant are the same request, so no refresh or read
        // with A's token came before or beside it.
        QCOMPARE(log.size(), 1);
        QCOMPARE(countGrants(log, "password"), 1);
        QVERIFY(authorizations(log).isEmpty());

        // Reads go out with B's own token.
        std::optional<Result<QJsonArray>> rows;
        app->services().supabase().selectRows("DepositAvailableCategories", QUrlQuery("select=*"), this,
                                              [&](Result<QJsonArray> r) { rows = std::move(r); });
        QVERIFY(QTest::qWaitFor([&] { return rows.has_value(); }, 10000));
        QVERIFY2(rows->ok(), qPrintable(rows->failure().message));
        // The log still holds the sign-in, which has no such header, so the single entry belongs
        // to the read.
        QCOMPARE(authorizations(m_b.requests()), QStringList{"Bearer valid"});
    }

    void refusalByTheNamedBackendShowsTheFailureWindow() {
        auto keychain = std::make_shared<MemoryKeyValueStorage>();
        QVERIFY(storeSessionOfA(keychain));
        QVERIFY(m_b.control({{"rejectSignIn", true}}));
        auto app = makeApp(keychain, true);
        QSignalSpy failed(app.get(), &Application::failed);
        QSignalSpy started(app.get(), &Application::started);
        app->start();
        QVERIFY(failed.wait(10000));
        QCOMPARE(started.count(), 0);
        QCOMPARE(failed.first().first().value<Application::Step>(), Application::Step::SignIn);
        const QString words = failed.first().at(2).toString();
        QVERIFY2(words.contains("refused the service account") && words.contains("QUORVANE_EMAIL") &&
                     words.contains("QUORVANE_PASSWORD"),
                 qPrintable(words));
        auto *window = qobject_cast<QQuickWindow *>(app->failureWindow());
        QVERIFY(window);
        QVERIFY(ui::waitForName(window, words));
        // The refused sign-in was not repeated up to here, nor was A's session sent in its place.
        QCOMPARE(countGrants(m_b.requests(), "password"), 1);
        QVERIFY(authorizations(m_b.requests()).isEmpty());
    }

    void unreachableBackendIsNamedAsSuch() {
        // Slots run in declaration order and start() is called once, before the first test, so
        // this test stays the last.
        m_b.stop();
        auto app = makeApp(std::make_shared<MemoryKeyValueStorage>(), false);
        QSignalSpy failed(app.get(), &Application::failed);
        app->start();
        QVERIFY(failed.wait(30000));
        const QString words = failed.first().at(2).toString();
        QVERIFY2(words.contains("could not be reached") && words.contains("QUORVANE_SUPABASE_URL"),
                 qPrintable(words));
    }
};

QTEST_MAIN(TstSessionPerBackend)
#include "tst_session_per_backend.moc"
