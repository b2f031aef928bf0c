#include "backend/key_value_storage.h"

#include <QSignalSpy>
#include <QtTest>

// The backend session in the operating system's credential store. Run under a private session
// bus with an unlocked keyring (see run_keychain_test.sh); without one, the storage keeps the value
// in memory for the run and never writes it in the clear.
class TstKeychain : public QObject {
    Q_OBJECT

    static std::optional<QString> readBack(KeyValueStorage &storage, const QString &key) {
        std::optional<std::optional<QString>> result;
        QObject context;
        storage.read(key, &context, [&](std::optional<QString> v) { result = std::move(v); });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            return QStringLiteral("<timeout>");
        return *result;
    }

private slots:
    void roundTripThroughTheCredentialStore() {
        const bool keyring = qEnvironmentVariableIsSet("QUORVANE_TEST_KEYRING");
        const QString key = QStringLiteral("test.session.%1").arg(QCoreApplication::applicationPid());
        const QString secret = QStringLiteral("{\"access_token\":\"a.b.c\",\"refresh_token\":\"r\"}");
        {
            KeychainKeyValueStorage storage(QStringLiteral("QuorvaneTest"));
            storage.write(key, secret);
            QCOMPARE(readBack(storage, key), std::optional<QString>(secret));
        }
        if (!keyring)
            QSKIP("no credential store in this environment; the in-memory fallback was used");
        // A new instance (a new run of the program) finds it in the keyring.
        KeychainKeyValueStorage again(QStringLiteral("QuorvaneTest"));
        QCOMPARE(readBack(again, key), std::optional<QString>(secret));
        again.remove(key);
        KeychainKeyValueStorage third(QStringLiteral("QuorvaneTest"));
        QTest::qWait(200);
        QCOMPARE(readBack(third, key), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstKeychain)
#include "tst_keychain.moc"
