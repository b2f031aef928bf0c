// Start-up refuses a plain-http backend address on another host and names the setting.
#include "app/application.h"
#include "backend/key_value_storage.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Starts a whole Application on settings that name an http backend on another host, and expects
// one failure at the configuration step, worded with the setting's name, and no store directory
// left behind.
class TstInsecureAddress : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void plainHttpBackendElsewhereIsRefused() {
        qputenv("QUORVANE_SUPABASE_URL", "http://example.test");
        qputenv("QUORVANE_SUPABASE_ANON_KEY", "anon");
        qputenv("QUORVANE_EMAIL", "service@quorvane.test");
        qputenv("QUORVANE_PASSWORD", "secret");
        Application::Options options;
        options.services.storeDirectory = m_home.filePath("Quorvane");
        options.services.secrets = std::make_unique<MemoryKeyValueStorage>();
        options.showWindows = false;
        Application app(std::move(options));
        QSignalSpy failed(&app, &Application::failed);
        app.start();
        // No event loop runs between start and this check, so the refusal has to be signalled from
        // within start itself.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().value<Application::Step>(), Application::Step::Configuration);
        const QString words = failed.first().at(2).toString();
        QVERIFY2(words.contains("QUORVANE_SUPABASE_URL") && words.contains("https"), qPrintable(words));
        // The refusal has to come before the store is set up, or the directory would already
        // exist.
        QVERIFY(!QFileInfo::exists(m_home.filePath("Quorvane")));
    }
};

QTEST_MAIN(TstInsecureAddress)
#include "tst_insecure_address.moc"
