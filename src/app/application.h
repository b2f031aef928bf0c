#pragma once

#include "app/app_services.h"
#include "backend/key_value_storage.h"
#include "core/result.h"
#include "core/single_instance.h"
#include "core/store_service.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AppContainer;
class QQmlApplicationEngine;

// The start-up sequence and the windows it shows. Steps, each awaited before the next:
//   0. one instance per data folder: a start that finds the folder held by a running instance
//      asks it to bring its window forward and quits (or, when it gets no answer, says
//      "Quorvane is already running." and quits),
//   1. the GUI binding (the QGuiApplication made by main),
//   2. the backend client: address, key, options; the stored session restored offline,
//   3. a password sign-in with the service account only when no session was restored,
//   4. the local store,
//   5. the root view MainApp inside the state container.
// A failed step stops the sequence and shows a small window naming the cause in plain words,
// with "Retry" and "Quit". A damaged local store is no dead end: it is set aside and the program
// starts afresh, saying in a notice where the old file went.
class Application : public QObject {
    Q_OBJECT
public:
    enum class Step { Configuration, Backend, SignIn, Store };
    Q_ENUM(Step)

    struct Options {
        AppServices::Config services;
        bool showWindows = true; // false: run the steps only (tests of the sequence)
    };
    explicit Application(Options options, QObject *parent = nullptr);
    ~Application() override;

public slots:
    // Runs the sequence; ignored while one runs and once the root view is shown.
    void start();

public:
    [[nodiscard]] AppServices &services() const { return *m_services; }
    [[nodiscard]] AppContainer *container() const { return m_container.get(); }
    [[nodiscard]] QQmlApplicationEngine *engine() const { return m_engine.get(); }
    // The window shown after a failed step, while it is open.
    [[nodiscard]] QObject *failureWindow() const { return m_failureWindow; }

    // Plain-words description of a failed step when nothing more precise is known.
    [[nodiscard]] static QString describe(Step step);
    // Plain words for a failed sign-in: the account refused, or the service out of reach.
    [[nodiscard]] static QString describeSignIn(const Failure &failure);
    // Plain words for a store that cannot be used (a folder in the way, a full disk, ...).
    [[nodiscard]] static QString describeStore(const StoreError &error, const QString &filePath);
    // Plain words for settings that are missing or wrong; empty when they are all usable.
    [[nodiscard]] static QString describeSettings();
    // The notice shown after a damaged store was set aside as `asidePath`.
    [[nodiscard]] static QString setAsideNotice(const QString &asidePath);
    // What a start says when another instance holds the data folder and does not answer.
    [[nodiscard]] static QString alreadyRunningMessage();

signals:
    void started();
    // Another instance holds the data folder: it was asked to come forward (`forwarded`), or it
    // did not answer. The sequence stops here; with windows, the program quits (after the
    // message when it was not forwarded).
    void alreadyRunning(bool forwarded);
    // `detail` is the technical cause (logged); `summary` the plain words the window shows.
    void failed(Application::Step step, const QString &detail, const QString &summary);

private:
    // Step 0; false when another instance holds the folder.
    bool claimDataFolder();
    void bringWindowForward();
    void initializeBackend();
    void signInIfNeeded();
    void openStore();
    void showRootView(const QString &asidePath);
    void fail(Step step, const QString &detail, const QString &summary);
    // The small window with `message`, `detail` (when not empty), "Quit" and, when `canRetry`,
    // "Retry".
    void showFailureWindow(const QString &message, const QString &detail, bool canRetry);

    Options m_options;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<AppContainer> m_container;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QObject> m_failureWindow;
    bool m_running = false; // a sequence is under way (or has ended in the root view)
};
