#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppRouter;
class AppServices;
class ErrorReporter;
class InfoNotifier;
class PreferencesNotifier;
class QJSEngine;
class QQmlEngine;

Q_MOC_INCLUDE("collections/routes/router.h")
Q_MOC_INCLUDE("providers/info_notifier.h")
Q_MOC_INCLUDE("providers/preferences_notifier.h")
Q_MOC_INCLUDE("utils/error_reporter.h")

// Owns every state holder. A holder is made on first use and kept to the end of the run.
// QML reaches the holders through this singleton (App.infoProvider, ...).
class AppContainer : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    // Profile holder.
    Q_PROPERTY(InfoNotifier *infoProvider READ infoProvider CONSTANT)
    // Preferences holder (theme choice).
    Q_PROPERTY(PreferencesNotifier *preferencesProvider READ preferencesProvider CONSTANT)
    // Failures that become notices.
    Q_PROPERTY(ErrorReporter *errorReporter READ errorReporter CONSTANT)
    // The navigation map.
    Q_PROPERTY(AppRouter *routerProvider READ routerProvider CONSTANT)
    // The home shell's entries: [{icon, activeIcon, name, path, title}].
    Q_PROPERTY(QVariantList navItems READ navItemList CONSTANT)

public:
    explicit AppContainer(AppServices &services, QObject *parent = nullptr);
    ~AppContainer() override;

    [[nodiscard]] AppServices &services() const { return m_services; }
    [[nodiscard]] InfoNotifier *infoProvider();
    [[nodiscard]] PreferencesNotifier *preferencesProvider();
    [[nodiscard]] ErrorReporter *errorReporter() const;
    [[nodiscard]] AppRouter *routerProvider();
    [[nodiscard]] static QVariantList navItemList();

    // The container QML engines hand out; set before the first QML file loads.
    static void setInstance(AppContainer *container);
    [[nodiscard]] static AppContainer *instance();
    static AppContainer *create(QQmlEngine *, QJSEngine *);

private:
    AppServices &m_services;
    InfoNotifier *m_info = nullptr;
    PreferencesNotifier *m_preferences = nullptr;
    AppRouter *m_router = nullptr;
};
