/*
 * Drives start-up as a chain in which each step calls the next: settings, claim on the data
 * folder, backend client, sign-in, store, root view. The backend steps continue in callbacks, so
 * start() can return before the chain has ended. A failing step goes through fail(), which frees
 * m_running so that Retry can call start() again; what already succeeded, such as the folder's
 * SingleInstance or an initialized client, is kept and used again. The describe functions turn
 * causes into the words shown to the user.
 */
#include "app/application.h"

#include "app/app_container.h"
#include "backend/supabase_client.h"
#include "core/env.h"
#include "core/error_reporter.h"
#include "core/http_service.h"
#include "core/logging.h"
#include "core/offline_network.h"
#include "core/store_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QWindow>

// m_options is declared before m_services, so the service configuration is moved out of the stored
// options here. Afterwards only showWindows may be read from m_options.
Application::Application(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_services(std::make_unique<AppServices>(std::move(m_options.services))) {}

// The QML engine goes first because its objects use the holders. The instance pointer is cleared
// before the container is destroyed, so the singletons cannot hand out a dead holder. The services
// outlive the container, which keeps a reference to them.
Application::~Application() {
    m_engine.reset();
    AppContainer::setInstance(nullptr);
    m_container.reset();
}

// The switch has no default, so compilers can warn when a new Step has no text. The return after
// it serves values outside the enum.
QString Application::describe(Step step) {
    switch (step) {
    case Step::Configuration:
        return tr("Quorvane is not configured: some settings are missing.");
    case Step::Backend:
        return tr("Quorvane could not prepare its connection to the offer service.");
    case Step::SignIn:
        return tr("Quorvane could not sign in to the offer service.");
    case Step::Store:
        return tr("Quorvane could not open your local data in the documents folder.");
    }
    return {};
}

// Status 0 stands for no HTTP answer at all. With 401 the text points to the account settings,
// while 500 matches neither test and gets the general text at the end.
QString Application::describeSignIn(const Failure &failure) {
    if (failure.httpStatus == 0)
        return tr("The offer service could not be reached. Check the network connection and the service "
                  "address (QUORVANE_SUPABASE_URL).");
    if (failure.httpStatus == 400 || failure.httpStatus == 401 || failure.httpStatus == 403)
        return tr("The offer service refused the service account. Check the email and password settings "
                  "(QUORVANE_EMAIL, QUORVANE_PASSWORD) and the service key (QUORVANE_SUPABASE_ANON_KEY).");
    return tr("The offer service could not sign Quorvane in: it answered with an error.");
}

// Kinds without a text of their own fall back to the general store message. The path is shown with
// the platform's own separators.
QString Application::describeStore(const StoreError &error, const QString &filePath) {
    const QString file = QDir::toNativeSeparators(filePath);
    switch (error.kind()) {
    case StoreError::Kind::DirectoryInTheWay:
        return tr("A folder is in the place of Quorvane's data file (%1). Move or rename that folder, "
                  "then retry.")
            .arg(file);
    case StoreError::Kind::DiskFull:
        return tr("Your disk is full. Free some space, then retry.");
    case StoreError::Kind::ReadOnly:
        return tr("Quorvane cannot write its data file (%1). Check that you may change it and its folder, "
                  "then retry.")
            .arg(file);
    // openStore() first tries to set a damaged file aside, so this text is reached when that move
    // failed or when damage is reported again after it.
    case StoreError::Kind::Damaged:
        return tr("Quorvane's data file (%1) is damaged and could not be moved aside.").arg(file);
    default:
        return describe(Step::Store);
    }
}

// Reports one problem at a time, missing settings before malformed ones, and checks the addresses
// in the order listed. An empty result means that start() may go on.
QString Application::describeSettings() {
    const QStringList missing = Env::missingSettings();
    if (missing.size() == 1)
        return tr("A setting is missing: %1. Set it and start Quorvane again.").arg(missing.first());
    if (!missing.isEmpty())
        return tr("Settings are missing: %1. Set them and start Quorvane again.")
            .arg(missing.join(QStringLiteral(", ")));
    const std::pair<const char *, QString> addresses[] = {{"QUORVANE_SUPABASE_URL", Env::supabaseUrl()},
                                                          {"QUORVANE_GEMINI_BASE_URL", Env::geminiBaseUrl()}};
    for (const auto &[name, value] : addresses) {
        const QUrl url(value);
        // The host is tested as well because QUrl accepts relative addresses: "example.com"
        // without a scheme parses as a path, is valid, and has an empty host.
        if (!url.isValid() || url.host().isEmpty())
            return tr("The setting %1 is not a valid address.").arg(QLatin1String(name));
        if (!HttpService::isAllowedServiceUrl(url))
            return tr("The setting %1 must be an https address (plain http is accepted only for this "
                      "computer).")
                .arg(QLatin1String(name));
    }
    return {};
}

QString Application::setAsideNotice(const QString &asidePath) {
    return tr("Your data file was damaged. It was set aside as %1 and Quorvane started afresh.")
        .arg(QDir::toNativeSeparators(asidePath));
}

QString Application::alreadyRunningMessage() {
    return tr("Quorvane is already running.");
}

// Entry point for both the first start and Retry. m_running is cleared only in fail(), so after a
// success, or after another instance was found, further calls do nothing.
void Application::start() {
    if (m_running)
        return; // one sequence at a time: a second "Retry" while one runs is ignored
    m_running = true;
    // The pointer is cleared at once, although the window is deleted later from the event loop, so
    // bringWindowForward() does not pick a window that is about to go.
    if (m_failureWindow) {
        m_failureWindow->deleteLater();
        m_failureWindow = nullptr;
    }
    // Settings first: a start refused for its configuration leaves no data folder behind.
    const QString settingsProblem = describeSettings();
    if (!settingsProblem.isEmpty()) {
        fail(Step::Configuration, settingsProblem, settingsProblem);
        return;
    }
    if (!claimDataFolder())
        return;
    initializeBackend();
}

// Returns true only for the owner of the folder. In the other cases the sequence ends here without
// fail(), so no failed signal is sent and m_running stays set.
bool Application::claimDataFolder() {
    // Made once and kept over retries, so the activation signal is connected a single time. The
    // claim itself is asked for again on each start.
    if (!m_instance) {
        const QString directory = m_services->storeDirectory().isEmpty() ? StoreService::defaultDirectory()
                                                                         : m_services->storeDirectory();
        m_instance = std::make_unique<SingleInstance>(directory);
        connect(m_instance.get(), &SingleInstance::activationRequested, this,
                &Application::bringWindowForward);
    }
    const SingleInstance::Claim claim = m_instance->claim();
    if (claim == SingleInstance::Claim::Owner)
        return true;
    const bool forwarded = claim == SingleInstance::Claim::Forwarded;
    // Emitted before the check of showWindows, so a run without windows also learns the outcome.
    emit alreadyRunning(forwarded);
    if (!m_options.showWindows)
        return false;
    if (forwarded) {
        // Queued because start() is called from main before exec(), and a quit requested before
        // the event loop runs has no effect.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
        return false;
    }
    // No Retry here: m_running is still set, so start() would ignore it.
    showFailureWindow(alreadyRunningMessage(), {}, false);
    return false;
}

// Runs when another start asks this instance to show itself. An open failure window takes
// precedence over the root window; it is created from a component and so is not among the engine's
// root objects.
void Application::bringWindowForward() {
    QWindow *window = m_engine && !m_engine->rootObjects().isEmpty()
                          ? qobject_cast<QWindow *>(m_engine->rootObjects().constFirst())
                          : nullptr;
    if (m_failureWindow)
        window = qobject_cast<QWindow *>(m_failureWindow.data());
    if (!window)
        return; // still starting: the window shows shortly
    // Clears only the minimized bit, so a maximized or full-screen window keeps that state.
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

void Application::initializeBackend() {
    SupabaseClient &client = m_services->supabase();
    // Set before the branch, so the client has the account on a first start and on a retry alike.
    client.setServiceAccount(Env::email(), Env::password());
    if (client.isInitialized()) { // a retry: the client keeps what it restored
        signInIfNeeded();
        return;
    }
    client.initialize(QUrl(Env::supabaseUrl()), Env::supabaseAnonKey(), SupabaseClientOptions{}, this,
                      [this](Result<Done> r) {
                          if (!r.ok()) {
                              fail(Step::Backend, r.failure().message, describe(Step::Backend));
                              return;
                          }
                          signInIfNeeded();
                      });
}

// A session the client already holds skips the password request, so the store can be opened
// without a network round trip for signing in.
void Application::signInIfNeeded() {
    SupabaseClient &client = m_services->supabase();
    if (client.hasSession()) {
        openStore();
        return;
    }
    client.signInWithPassword(Env::email(), Env::password(), this, [this](Result<Done> r) {
        if (!r.ok()) {
            // The log and the signal get the client's own message, while the window's main text
            // comes from the HTTP status.
            fail(Step::SignIn, r.failure().message, describeSignIn(r.failure()));
            return;
        }
        openStore();
    });
}

// Opens the store and reads the profile in the same step, so that any store failure ends here:
// in the failure window, or, for a damaged file, in setting it aside and starting afresh.
void Application::openStore() {
    StoreService &store = m_services->store();
    // Also serves as the mark that a damaged file was already set aside: once it holds a path, a
    // second Damaged error is a plain failure, which keeps the loop from running on.
    QString asidePath;
    for (;;) {
        try {
            store.initialize(m_services->storeDirectory());
            // The container is built inside the try because its holders may read the store. A
            // StoreError from them is handled like one from initialize().
            m_container = std::make_unique<AppContainer>(*m_services);
            // Must come before showRootView() loads QML, which reaches the holders through this
            // pointer.
            AppContainer::setInstance(m_container.get());
            (void)m_container->infoProvider();
            (void)m_container->preferencesProvider();
            m_container->requestStartOffers();
            break;
        } catch (const StoreError &e) {
            // Undoes a half-finished attempt, pointer first, so that the next pass or a retry
            // begins without holders from the failed one.
            AppContainer::setInstance(nullptr);
            m_container.reset();
            if (e.kind() == StoreError::Kind::Damaged && asidePath.isEmpty()) {
                qCWarning(lcStartup).noquote() << "the local store is damaged:" << e.what();
                try {
                    // On success the loop runs again and initialize() starts with the damaged file
                    // out of the way. The path is kept for the notice after start-up.
                    asidePath = store.setAsideDamaged();
                    continue;
                } catch (const StoreError &moveError) {
                    // The detail names why the move failed, while the summary describes the
                    // original damage.
                    fail(Step::Store, QString::fromStdString(moveError.what()),
                         describeStore(e, store.filePath()));
                    return;
                }
            }
            store.close();
            fail(Step::Store, QString::fromStdString(e.what()), describeStore(e, store.filePath()));
            return;
        }
    }
    // Reached only by the break, with the store open and the container set.
    showRootView(asidePath);
}

void Application::showRootView(const QString &asidePath) {
    if (m_options.showWindows) {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        prepareQmlEngine(*m_engine);
        m_engine->load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
        // load() reports no failure to its caller; an empty list of root objects is the sign that
        // the QML could not be created.
        if (m_engine->rootObjects().isEmpty()) {
            qCCritical(lcStartup) << "the main window could not be loaded";
            QCoreApplication::exit(1);
            return;
        }
    }
    // Reported after the load, so the main view already exists when the notice is raised. It stays
    // until closed because it tells the user where the old data is.
    if (!asidePath.isEmpty())
        m_services->errors().report(lcStore(),
                                    QStringLiteral("the damaged store was set aside as ") + asidePath,
                                    setAsideNotice(asidePath), ErrorReporter::Stay::UntilClosed);
    qCInfo(lcStartup) << "started";
    emit started();
}

void Application::fail(Step step, const QString &detail, const QString &summary) {
    // Q_ENUM lets QVariant turn the step into its name, so the log reads "SignIn" rather than a
    // number.
    qCWarning(lcStartup).noquote() << "start-up step failed:" << QVariant::fromValue(step).toString() << "-"
                                   << detail;
    // Cleared before the signal and the window, so a start() called in response is not ignored.
    m_running = false;
    emit failed(step, detail, summary);
    if (m_options.showWindows)
        showFailureWindow(summary, detail == summary ? QString() : detail, true);
}

// Also used when another instance does not answer, then without Retry. An engine is made if there
// is none yet, since a failure can come before the root view has created one.
void Application::showFailureWindow(const QString &message, const QString &detail, bool canRetry) {
    if (!m_engine) {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        prepareQmlEngine(*m_engine);
    }
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Quorvane/app/StartupFailure.qml")));
    QObject *window = component.createWithInitialProperties({{QStringLiteral("message"), message},
                                                             {QStringLiteral("detail"), detail},
                                                             {QStringLiteral("canRetry"), canRetry}});
    // Creation gives null when the QML file cannot be loaded or built. Without a window the user
    // could neither retry nor quit.
    if (!window) {
        qCCritical(lcStartup).noquote() << component.errorString();
        QCoreApplication::exit(1);
        return;
    }
    // The parent gives the window an owner, and the QPointer turns null by itself once the window
    // is deleted.
    window->setParent(this);
    m_failureWindow = window;
    // The signals are declared in QML and have no C++ member to point to, so they are connected by
    // name.
    connect(window, SIGNAL(quitRequested()), QCoreApplication::instance(), SLOT(quit()));
    // Queued, so start() runs after the window's own signal handler has returned; start() then
    // schedules that window for deletion.
    connect(window, SIGNAL(retryRequested()), this, SLOT(start()), Qt::QueuedConnection);
}
