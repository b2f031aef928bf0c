// The backend's public key in either form a Supabase project hands out: the legacy anon JWT or a
// publishable key ("sb_publishable_..."). The client sends it in the apikey header only, and a
// bearer token only once signed in, which works with both.
#include "backend/key_value_storage.h"
#include "backend/supabase_client.h"
#include "core/http_service.h"
#include "local_backend.h"

#include <QUrlQuery>
#include <QtTest>

namespace {
// Shaped like the anon key of a Supabase project: a JWT with role "anon".
const QString legacyAnonJwt = QStringLiteral(
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJzdXBhYmFzZSIsInJlZiI6InF1b3J2YW5lLWxvY2FsIiwi"
    "cm9sZSI6ImFub24iLCJpYXQiOjE3MDAwMDAwMDAsImV4cCI6MjAxNTU3NjAwMH0."
    "c2lnbmF0dXJlLW9mLXRoZS1sb2NhbC1wcm9qZWN0LWtleQ");
const QString publishableKey = QStringLiteral("sb_publishable_Qx7dV2mZp9LrT4sWc8NbHg_1kA3eYfJ");

QString header(const QJsonObject &request, const char *name) {
    return request.value(QStringLiteral("headers")).toObject().value(QLatin1String(name)).toString();
}
} // namespace

class TstPublicKeys : public QObject {
    Q_OBJECT
private slots:
    void signInAndRead_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("legacy anon JWT") << legacyAnonJwt;
        QTest::newRow("publishable key") << publishableKey;
    }

    void signInAndRead() {
        QFETCH(QString, key);
        LocalBackend::Credentials credentials;
        credentials.anonKey = key;
        LocalBackend backend(credentials);
        QVERIFY(backend.start());
        backend.markLog();

        HttpService http;
        MemoryKeyValueStorage secrets;
        SupabaseClient client(http, secrets);
        std::optional<Result<Done>> signedIn;
        client.initialize(backend.url(), key, {}, this, [&](Result<Done> initialized) {
            if (!initialized.ok()) {
                signedIn = initialized;
                return;
            }
            client.signInWithPassword(credentials.email, credentials.password, this,
                                      [&](Result<Done> r) { signedIn = r; });
        });
        QVERIFY(QTest::qWaitFor([&] { return signedIn.has_value(); }, 10000));
        QVERIFY2(signedIn->ok(), qPrintable(signedIn->failure().message));

        std::optional<Result<QJsonArray>> rows;
        client.selectRows(QStringLiteral("Deposit"), QUrlQuery(QStringLiteral("select=id&limit=3")), this,
                          [&](Result<QJsonArray> r) { rows = std::move(r); });
        QVERIFY(QTest::qWaitFor([&] { return rows.has_value(); }, 10000));
        QVERIFY2(rows->ok(), qPrintable(rows->failure().message));
        QCOMPARE(rows->value().size(), 3);

        const QList<QJsonObject> requests = backend.requests();
        QCOMPARE(requests.size(), 2);
        // The sign-in: the key in apikey, no bearer (a publishable key is no JWT to bear).
        QVERIFY(requests.at(0)
                    .value(QStringLiteral("path"))
                    .toString()
                    .startsWith(QStringLiteral("/auth/v1/token")));
        QCOMPARE(header(requests.at(0), "apikey"), QStringLiteral("valid"));
        QCOMPARE(header(requests.at(0), "authorization"), QString());
        // The read: the key again, and the session's own token as the bearer.
        QCOMPARE(requests.at(1).value(QStringLiteral("path")).toString(), QStringLiteral("/rest/v1/Deposit"));
        QCOMPARE(header(requests.at(1), "apikey"), QStringLiteral("valid"));
        QCOMPARE(header(requests.at(1), "authorization"), QStringLiteral("Bearer valid"));

        // The backend checks the key it was given, whatever its form: the other form is refused.
        HttpService otherHttp;
        MemoryKeyValueStorage otherSecrets;
        SupabaseClient other(otherHttp, otherSecrets);
        std::optional<Result<Done>> refused;
        other.initialize(backend.url(), key == publishableKey ? legacyAnonJwt : publishableKey, {}, this,
                         [&](Result<Done> initialized) {
                             if (!initialized.ok()) {
                                 refused = initialized;
                                 return;
                             }
                             other.signInWithPassword(credentials.email, credentials.password, this,
                                                      [&](Result<Done> r) { refused = r; });
                         });
        QVERIFY(QTest::qWaitFor([&] { return refused.has_value(); }, 10000));
        QVERIFY(!refused->ok());
        QCOMPARE(refused->failure().httpStatus, 401);
    }
};

QTEST_GUILESS_MAIN(TstPublicKeys)
#include "tst_public_keys.moc"
