#include "app/application.h"

#include "app/app_container.h"
#include "collections/env.h"
#include "services/store/store_service.h"
#include "services/supabase/supabase_client.h"
#include "utils/logging.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>

Application::Application(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_services(std::make_unique<AppServices>(std::move(m_options.services))) {}

Application::~Application() {
    m_engine.reset();
    AppContainer::setInstance(nullptr);
    m_container.reset();
}

QString Application::describe(Step step) {
    switch (step) {
    case Step::Configuration:
        return tr("Quorvane is not configured: some settings are missing.");
    case Step::Backend:
        return tr("Quorvane could not prepare its connection to the offer service.");
    case Step::SignIn:
        return tr("Quorvane could not sign in to the offer service. Check your network connection.");
    case Step::Store:
        return tr("Quorvane could not open your local data in the documents folder.");
    }
    return {};
}

void Application::start() {
    if (m_failureWindow) {
        m_failureWindow->deleteLater();
        m_failureWindow = nullptr;
    }
    const QStringList missing = Env::missingSettings();
    if (!missing.isEmpty()) {
        fail(Step::Configuration, tr("Missing settings: %1").arg(missing.join(QStringLiteral(", "))));
        return;
    }
    initializeBackend();
}

void Application::initializeBackend() {
    SupabaseClient &client = m_services->supabase();
    client.setServiceAccount(Env::email(), Env::password());
    if (client.isInitialized()) { // a retry: the client keeps what it restored
        signInIfNeeded();
        return;
    }
    client.initialize(QUrl(Env::supabaseUrl()), Env::supabaseAnonKey(), SupabaseClientOptions{}, this,
                      [this](Result<Done> r) {
                          if (!r.ok()) {
                              fail(Step::Backend, r.failure().message);
                              return;
                          }
                          signInIfNeeded();
                      });
}

void Application::signInIfNeeded() {
    SupabaseClient &client = m_services->supabase();
    if (client.hasSession()) {
        openStore();
        return;
    }
    client.signInWithPassword(Env::email(), Env::password(), this, [this](Result<Done> r) {
        if (!r.ok()) {
            fail(Step::SignIn, r.failure().message);
            return;
        }
        openStore();
    });
}

void Application::openStore() {
    try {
        m_services->store().initialize(m_services->storeDirectory());
    } catch (const StoreError &e) {
        fail(Step::Store, QString::fromStdString(e.what()));
        return;
    }
    showRootView();
}

void Application::showRootView() {
    m_container = std::make_unique<AppContainer>(*m_services);
    AppContainer::setInstance(m_container.get());
    if (m_options.showWindows) {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->load(QUrl(QStringLiteral("qrc:/Quorvane/MainApp.qml")));
        if (m_engine->rootObjects().isEmpty()) {
            qCCritical(lcStartup) << "the main window could not be loaded";
            QCoreApplication::exit(1);
            return;
        }
    }
    qCInfo(lcStartup) << "started";
    emit started();
}

void Application::fail(Step step, const QString &detail) {
    qCWarning(lcStartup).noquote() << "start-up step failed:" << QVariant::fromValue(step).toString() << "-"
                                   << detail;
    emit failed(step, detail);
    if (!m_options.showWindows)
        return;
    if (!m_engine) {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Quorvane/app/StartupFailure.qml")));
    QObject *window = component.createWithInitialProperties(
        {{QStringLiteral("message"), describe(step)}, {QStringLiteral("detail"), detail}});
    if (!window) {
        qCCritical(lcStartup).noquote() << component.errorString();
        QCoreApplication::exit(1);
        return;
    }
    window->setParent(this);
    m_failureWindow = window;
    connect(window, SIGNAL(quitRequested()), QCoreApplication::instance(), SLOT(quit()));
    connect(window, SIGNAL(retryRequested()), this, SLOT(start()), Qt::QueuedConnection);
}
