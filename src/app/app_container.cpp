#include "app/app_container.h"

#include "app/app_services.h"
#include "collections/routes/router.h"
#include "providers/info_notifier.h"
#include "providers/preferences_notifier.h"
#include "utils/error_reporter.h"
#include "utils/logging.h"

#include <QJSEngine>
#include <QPointer>

namespace {
QPointer<AppContainer> s_instance;
}

AppContainer::AppContainer(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services) {}

AppContainer::~AppContainer() = default;

QVariantList AppContainer::navItemList() {
    QVariantList list;
    for (const NavItem &item : navItems())
        list << QVariantMap{{QStringLiteral("icon"), QLatin1String(item.icon)},
                            {QStringLiteral("activeIcon"), QLatin1String(item.activeIcon)},
                            {QStringLiteral("name"), QLatin1String(item.name)},
                            {QStringLiteral("path"), QLatin1String(item.path)},
                            {QStringLiteral("title"), QLatin1String(item.title)}};
    return list;
}

InfoNotifier *AppContainer::infoProvider() {
    if (!m_info)
        m_info = new InfoNotifier(m_services.store(), m_services.errors(), this);
    return m_info;
}

PreferencesNotifier *AppContainer::preferencesProvider() {
    if (!m_preferences) {
        m_preferences = new PreferencesNotifier(m_services.store(), this);
        connect(m_preferences, &PreferencesNotifier::saveFailed, this, [this](const QString &detail) {
            m_services.errors().report(lcPreferences(), QStringLiteral("saving the theme failed: ") + detail,
                                       tr("Your theme choice could not be saved."));
        });
    }
    return m_preferences;
}

ErrorReporter *AppContainer::errorReporter() const {
    return &m_services.errors();
}

AppRouter *AppContainer::routerProvider() {
    // The redirect reads the profile at the moment of each navigation; the map does not watch it.
    if (!m_router)
        m_router = new AppRouter([this] { return infoProvider()->isFilled(); }, this);
    return m_router;
}

void AppContainer::setInstance(AppContainer *container) {
    s_instance = container;
}

AppContainer *AppContainer::instance() {
    return s_instance;
}

AppContainer *AppContainer::create(QQmlEngine *, QJSEngine *) {
    Q_ASSERT(s_instance);
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}
