#include "app/app_container.h"

#include "app/app_services.h"
#include "providers/carousel/carousel_selection.h"
#include "providers/conversation/conversation_notifier.h"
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
    , m_services(services)
{
}

AppContainer::~AppContainer() = default;

InfoNotifier *AppContainer::infoProvider()
{
    if (!m_info)
        m_info = new InfoNotifier(m_services.store(), m_services.errors(), this);
    return m_info;
}

PreferencesNotifier *AppContainer::preferencesProvider()
{
    if (!m_preferences) {
        m_preferences = new PreferencesNotifier(m_services.store(), this);
        connect(m_preferences, &PreferencesNotifier::saveFailed, this, [this](const QString &detail) {
            m_services.errors().report(lcPreferences(), QStringLiteral("saving the theme failed: ") + detail,
                                       tr("Your theme choice could not be saved."));
        });
    }
    return m_preferences;
}

ConversationNotifier *AppContainer::conversationProvider()
{
    if (!m_conversation)
        m_conversation = new ConversationNotifier(*infoProvider(), m_services.gemini(), m_services.errors(), {}, this);
    return m_conversation;
}

SelectedOfferIndex *AppContainer::selectedDepositOfferIndex()
{
    if (!m_selectedDepositOfferIndex)
        m_selectedDepositOfferIndex = new SelectedOfferIndex(this);
    return m_selectedDepositOfferIndex;
}

SelectedOfferIndex *AppContainer::selectedCreditsOfferIndex()
{
    if (!m_selectedCreditsOfferIndex)
        m_selectedCreditsOfferIndex = new SelectedOfferIndex(this);
    return m_selectedCreditsOfferIndex;
}

AutoPlayNotifier *AppContainer::autoPlayProvider()
{
    if (!m_autoPlay)
        m_autoPlay = new AutoPlayNotifier(this);
    return m_autoPlay;
}

ErrorReporter *AppContainer::errorReporter() const { return &m_services.errors(); }

void AppContainer::setInstance(AppContainer *container) { s_instance = container; }

AppContainer *AppContainer::instance() { return s_instance; }

AppContainer *AppContainer::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(s_instance);
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}
