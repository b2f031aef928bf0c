#pragma once

#include "app/app_services.h"
#include "services/supabase/key_value_storage.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AppContainer;
class QQmlApplicationEngine;

// The start-up sequence and the windows it shows. Steps, each awaited before the next:
//   1. the GUI binding (the QGuiApplication made by main),
//   2. the backend client: address, key, options; the stored session restored offline,
//   3. a password sign-in with the service account only when no session was restored,
//   4. the local store,
//   5. the root view MainApp inside the state container.
// A failed step stops the sequence and shows a small window naming the step in plain words,
// with "Retry" and "Quit".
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
    void start();

public:
    [[nodiscard]] AppServices &services() const { return *m_services; }
    [[nodiscard]] AppContainer *container() const { return m_container.get(); }
    [[nodiscard]] QQmlApplicationEngine *engine() const { return m_engine.get(); }
    // The window shown after a failed step, while it is open.
    [[nodiscard]] QObject *failureWindow() const { return m_failureWindow; }

    // Plain-words description of a failed step, shown to the user.
    [[nodiscard]] static QString describe(Step step);

signals:
    void started();
    void failed(Application::Step step, const QString &message);

private:
    void initializeBackend();
    void signInIfNeeded();
    void openStore();
    void showRootView();
    void fail(Step step, const QString &detail);

    Options m_options;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<AppContainer> m_container;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QObject> m_failureWindow;
};
