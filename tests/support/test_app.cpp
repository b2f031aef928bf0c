/*
 * Assembles the program's services and container for a test and publishes the container as the
 * global instance. The container refers to the services, so they are built first and destroyed
 * last.
 */
#include "test_app.h"

#include "app/app_container.h"
#include "app/application.h"
#include "backend/key_value_storage.h"
#include "core/store_service.h"

TestApp::TestApp(bool openStore) {
    m_services = reopen();
    if (openStore)
        m_services->store().initialize(m_services->storeDirectory());
    m_container = std::make_unique<AppContainer>(*m_services);
    AppContainer::setInstance(m_container.get());
}

TestApp::~TestApp() {
    AppContainer::setInstance(nullptr);
    m_container.reset();
    m_services.reset();
}

// References taken earlier from services() or container() are invalid afterwards. The store is
// opened here even if the constructor was told not to.
void TestApp::restart() {
    AppContainer::setInstance(nullptr);
    m_container.reset();
    m_services.reset();
    m_services = reopen();
    m_services->store().initialize(m_services->storeDirectory());
    m_container = std::make_unique<AppContainer>(*m_services);
    AppContainer::setInstance(m_container.get());
}

// The secrets storage is new each time, so only what lies in the folder carries over.
std::unique_ptr<AppServices> TestApp::reopen() const {
    return std::make_unique<AppServices>(
        AppServices::Config{m_dir.path(), std::make_unique<MemoryKeyValueStorage>()});
}
