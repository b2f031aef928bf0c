// Qt Quick Test runner for the screens: every tst_*.qml file under qml/ runs against the real
// MainApp, with its own container on a temporary store and the local backend of this process.

#include "core/offline_network.h"
#include "local_backend.h"
#include "screen_harness.h"

#include <QQmlEngine>
#include <QtQuickTest>

class ScreenTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        if (!m_backend.start())
            qFatal("the local backend did not start");
        m_backend.exportEnvironment();
        m_harness = new ScreenHarness(m_backend, this);
        qmlRegisterSingletonType<ScreenHarness>(
            "QuorvaneTest", 1, 0, "Harness", [this](QQmlEngine *, QJSEngine *) -> QObject * {
                QJSEngine::setObjectOwnership(m_harness, QJSEngine::CppOwnership);
                return m_harness;
            });
    }

    // Called for the engine of each test file: that file gets a container of its own.
    void qmlEngineAvailable(QQmlEngine *engine) {
        prepareQmlEngine(*engine);
        m_backend.reset();
        m_harness->rebuild();
    }

    void cleanupTestCase() {
        delete m_harness;
        m_harness = nullptr;
        m_backend.stop();
    }

private:
    LocalBackend m_backend;
    ScreenHarness *m_harness = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(screens, ScreenTestSetup)

#include "tst_screens.moc"
