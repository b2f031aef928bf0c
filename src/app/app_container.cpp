/*
 * Builds the app's long-lived state holders on first request and keeps one of each per container.
 * An accessor creates its holder with the container as QObject parent, stores the pointer and
 * returns that same pointer on later calls. Holders that depend on others reach them through the
 * same accessors, so a request for a chart also creates its feed and the profile holder beneath
 * it. `setInstance` publishes a container and registers getters through which `SingletonSource`
 * finds the holders of whichever container is current.
 */
#include "app/app_container.h"

#include "app/app_services.h"
#include "assistant/active_offer.h"
#include "assistant/conversation_notifier.h"
#include "assistant/conversation_store.h"
#include "core/error_reporter.h"
#include "core/logging.h"
#include "core/singleton_source.h"
#include "navigation/router.h"
#include "offers/carousel_selection.h"
#include "offers/credit_notifier.h"
#include "offers/deposit_notifier.h"
#include "offers/offer_categories.h"
#include "offers/offer_chart_values.h"
#include "offers/offer_domain.h"
#include "profile/info_notifier.h"
#include "profile/preferences_notifier.h"
#include "statement/statement_draft.h"

#include <QPointer>

namespace {
// A QPointer turns null when its object is destroyed, so the getters installed below then return
// null instead of a dangling pointer.
QPointer<AppContainer> s_instance;
}

// No holder is created here; the services are only kept for the accessors to pass on later.
AppContainer::AppContainer(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services) {}

// QObject deletes children in its own destructor, which runs after this class's members are gone,
// the owned conversation store among them. Deleting the notifier here ends it while the store and
// the profile holder still exist; it also leaves the parent's child list, so it is not deleted
// twice.
AppContainer::~AppContainer() {
    // The holders use the conversation store until they go.
    delete m_conversation;
}

InfoNotifier *AppContainer::infoProvider() {
    if (!m_info)
        m_info = new InfoNotifier(m_services.store(), m_services.errors(), this);
    return m_info;
}

PreferencesNotifier *AppContainer::preferencesProvider() {
    if (!m_preferences) {
        m_preferences = new PreferencesNotifier(m_services.store(), this);
        // Connected inside the creation branch, so repeated calls to the accessor do not add
        // connections and one failed save gives one report.
        connect(m_preferences, &PreferencesNotifier::saveFailed, this, [this](const QString &detail) {
            m_services.errors().report(lcPreferences(), QStringLiteral("saving the theme failed: ") + detail,
                                       tr("Your theme choice could not be saved."));
        });
    }
    return m_preferences;
}

ConversationNotifier *AppContainer::conversationProvider() {
    if (!m_conversation) {
        // These are functions, not values: each run reads the state of that moment, and the offer
        // holders are not created merely by building the conversation. The initialisers are
        // matched by position, so their order must follow the struct's fields.
        ActiveOfferSources sources{[this] { return infoProvider()->state().bankAccounts; },
                                   [this] { return depositProvider()->state(); },
                                   [this] { return selectedDepositOfferIndex()->value(); },
                                   [this] { return creditProvider()->state(); },
                                   [this] { return selectedCreditsOfferIndex()->value(); }};
        // The store is owned by a smart pointer rather than by the QObject tree, and must exist
        // before the notifier receives its raw pointer.
        if (!m_conversationStore)
            m_conversationStore = std::make_unique<ConversationStore>(m_services.store());
        m_conversation = new ConversationNotifier(
            *infoProvider(), m_services.gemini(),
            [sources = std::move(sources)] { return activeOfferForAssistant(sources); },
            m_conversationStore.get(), m_services.errors(), this);
    }
    return m_conversation;
}

SelectedOfferIndex *AppContainer::selectedDepositOfferIndex() {
    if (!m_selectedDepositOfferIndex)
        m_selectedDepositOfferIndex = new SelectedOfferIndex(this);
    return m_selectedDepositOfferIndex;
}

// Separate from the deposit index, so moving through one list leaves the position in the other
// unchanged.
SelectedOfferIndex *AppContainer::selectedCreditsOfferIndex() {
    if (!m_selectedCreditsOfferIndex)
        m_selectedCreditsOfferIndex = new SelectedOfferIndex(this);
    return m_selectedCreditsOfferIndex;
}

AutoPlayNotifier *AppContainer::autoPlayProvider() {
    if (!m_autoPlay)
        m_autoPlay = new AutoPlayNotifier(this);
    return m_autoPlay;
}

DepositNotifier *AppContainer::depositProvider() {
    if (!m_deposits)
        m_deposits = new DepositNotifier(*infoProvider(), m_services.supabase(), this);
    return m_deposits;
}

CreditNotifier *AppContainer::creditProvider() {
    if (!m_credits)
        m_credits = new CreditNotifier(*infoProvider(), m_services.supabase(), this);
    return m_credits;
}

CategoryListProvider<SupabaseDepositsCategory> *AppContainer::depositCategoriesProvider() {
    if (!m_depositCategories)
        m_depositCategories =
            new DepositCategoriesProvider(m_services.supabase(), QStringLiteral("DepositAvailableCategories"),
                                          QStringLiteral("offerCategory"), this);
    return m_depositCategories;
}

CategoryListProvider<SupabaseCreditCategory> *AppContainer::creditCategoriesProvider() {
    if (!m_creditCategories)
        m_creditCategories =
            new CreditCategoriesProvider(m_services.supabase(), QStringLiteral("CreditAvailableCategories"),
                                         QStringLiteral("category"), this);
    return m_creditCategories;
}

// The feed is obtained first, so the series has a live sender to connect to and the lambda a valid
// pointer. The memo is held by shared pointer: it lasts from one recomputation to the next, and
// copies of the lambda keep using the same one.
OfferChartSeries *AppContainer::depositChartValues() {
    if (!m_depositChart) {
        DepositNotifier *feed = depositProvider();
        m_depositChart = new OfferChartSeries(
            feed, &OfferFeed::stateChanged, [feed, memo = std::make_shared<ChartSeriesMemo<SupabaseDeposit>>()] {
                return depositChartSeries(feed->state(), offerChartFallbackColor, memo.get());
            }, this);
    }
    return m_depositChart;
}

OfferChartSeries *AppContainer::creditChartValues() {
    if (!m_creditChart) {
        CreditNotifier *feed = creditProvider();
        m_creditChart = new OfferChartSeries(
            feed, &OfferFeed::stateChanged, [feed, memo = std::make_shared<ChartSeriesMemo<SupabaseCredit>>()] {
                return creditChartSeries(feed->state(), offerChartFallbackColor, memo.get());
            }, this);
    }
    return m_creditChart;
}

// Calling the accessors for their creation is the whole effect, so a second call with the same
// profile creates nothing new. An unfilled profile creates no offer holders.
void AppContainer::requestStartOffers() {
    const InfoNotifier *info = infoProvider();
    if (!info->isFilled())
        return;
    // Only `liability` selects credits; every other account value takes the deposit branch.
    if (info->state().bankAccounts == BankAccounts::liability) {
        (void)creditProvider();
        (void)creditCategoriesProvider();
    } else {
        (void)depositProvider();
        (void)depositCategoriesProvider();
    }
}

// The reporter belongs to the services, so nothing is created or parented here.
ErrorReporter *AppContainer::errorReporter() const {
    return &m_services.errors();
}

StatementDraft *AppContainer::statementDraft() {
    if (!m_statementDraft)
        m_statementDraft = new StatementDraft(this);
    return m_statementDraft;
}

AppRouter *AppContainer::routerProvider() {
    // The redirect reads the profile at the moment of each navigation; the map does not watch it.
    if (!m_router)
        m_router = new AppRouter([this] { return infoProvider()->isFilled(); }, this);
    return m_router;
}

// The domain receives accessors instead of finished holders, which leaves each holder uncreated
// until its function is called. Both domains are given the same auto-play holder, so its state is
// common to deposits and credits.
DepositDomain *AppContainer::depositDomain() {
    if (!m_depositDomain)
        m_depositDomain = new DepositDomain(
            {[this] { return depositProvider(); }, [this] { return depositCategoriesProvider(); },
             [this] { return depositChartValues(); }, [this] { return selectedDepositOfferIndex(); },
             [this] { return autoPlayProvider(); }},
            this);
    return m_depositDomain;
}

CreditDomain *AppContainer::creditDomain() {
    if (!m_creditDomain)
        m_creditDomain = new CreditDomain(
            {[this] { return creditProvider(); }, [this] { return creditCategoriesProvider(); },
             [this] { return creditChartValues(); }, [this] { return selectedCreditsOfferIndex(); },
             [this] { return autoPlayProvider(); }},
            this);
    return m_creditDomain;
}

namespace {
// Installs the getter of T's singleton: the holder `get` returns from the current container.
template<class T, class Get> void handOut(Get get) {
    // The container is looked up on each call rather than captured, so a getter follows a later
    // `setInstance` and gives null when there is no container.
    SingletonSource<T>::install([get]() -> T * {
        AppContainer *container = AppContainer::instance();
        return container ? get(*container) : nullptr;
    });
}
} // namespace

// Passing null is allowed: the getters are still installed and return null until a container is
// set. Registering creates no holder, since each lambda runs only when its singleton is asked for.
void AppContainer::setInstance(AppContainer *container) {
    s_instance = container;
    handOut<InfoNotifier>([](AppContainer &c) { return c.infoProvider(); });
    handOut<PreferencesNotifier>([](AppContainer &c) { return c.preferencesProvider(); });
    handOut<ErrorReporter>([](AppContainer &c) { return c.errorReporter(); });
    handOut<AppRouter>([](AppContainer &c) { return c.routerProvider(); });
    handOut<ConversationNotifier>([](AppContainer &c) { return c.conversationProvider(); });
    handOut<DepositDomain>([](AppContainer &c) { return c.depositDomain(); });
    handOut<CreditDomain>([](AppContainer &c) { return c.creditDomain(); });
    handOut<StatementDraft>([](AppContainer &c) { return c.statementDraft(); });
}

AppContainer *AppContainer::instance() {
    return s_instance;
}
