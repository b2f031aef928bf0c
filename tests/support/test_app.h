#pragma once

#include "app/app_services.h"

#include <QTemporaryDir>

#include <memory>

class AppContainer;

// Services with a store in a temporary folder and in-memory secrets, plus a container on them.
// The store is opened unless told otherwise.
class TestApp {
public:
    explicit TestApp(bool openStore = true);
    ~TestApp();

    [[nodiscard]] AppServices &services() const { return *m_services; }
    [[nodiscard]] AppContainer &container() const { return *m_container; }
    [[nodiscard]] QString storeDirectory() const { return m_dir.path(); }

    // Services on the same folder, as a restarted program would see them.
    [[nodiscard]] std::unique_ptr<AppServices> reopen() const;
    // Ends the container and the services, then starts them again on the same folder (store
    // opened), as quitting and starting the program does. The backend client is new: sign in again.
    void restart();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<AppContainer> m_container;
};
