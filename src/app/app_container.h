#pragma once

#include <QObject>

#include <memory>

class AppRouter;
class AppServices;
class AutoPlayNotifier;
class ConversationNotifier;
class ConversationStore;
class CreditDomain;
class CreditNotifier;
class DepositDomain;
class DepositNotifier;
class ErrorReporter;
class OfferCategories;
class OfferChartSeries;
class OfferFeed;
class InfoNotifier;
class PreferencesNotifier;
enum class SupabaseCreditCategory;
enum class SupabaseDepositsCategory;
template<class E> class CategoryListProvider;
class SelectedOfferIndex;
class StatementDraft;

// Owns every state holder. A holder is made on first use and kept to the end of the run.
// QML reaches the holders through the domain singletons (Profile, Navigation, Deposits, ...),
// which hand out the holders of the container set with setInstance().
class AppContainer : public QObject {
    Q_OBJECT

public:
    explicit AppContainer(AppServices &services, QObject *parent = nullptr);
    ~AppContainer() override;

    [[nodiscard]] AppServices &services() const { return m_services; }
    [[nodiscard]] InfoNotifier *infoProvider();
    [[nodiscard]] PreferencesNotifier *preferencesProvider();
    [[nodiscard]] ErrorReporter *errorReporter() const;
    [[nodiscard]] ConversationNotifier *conversationProvider();
    [[nodiscard]] SelectedOfferIndex *selectedDepositOfferIndex();
    [[nodiscard]] SelectedOfferIndex *selectedCreditsOfferIndex();
    [[nodiscard]] AutoPlayNotifier *autoPlayProvider();
    [[nodiscard]] DepositNotifier *depositProvider();
    [[nodiscard]] CreditNotifier *creditProvider();
    [[nodiscard]] CategoryListProvider<SupabaseDepositsCategory> *depositCategoriesProvider();
    [[nodiscard]] CategoryListProvider<SupabaseCreditCategory> *creditCategoriesProvider();
    [[nodiscard]] OfferChartSeries *depositChartValues();
    [[nodiscard]] OfferChartSeries *creditChartValues();
    [[nodiscard]] StatementDraft *statementDraft();
    [[nodiscard]] AppRouter *routerProvider();
    // Asks for the offers a stored profile's start screen shows (Insights: the deposits of an
    // asset account, the credit cards of a liability), so they are on their way while the window
    // is built. Nothing without a complete profile.
    void requestStartOffers();
    // The deposit and credit-card holders as QML's offer domains.
    [[nodiscard]] DepositDomain *depositDomain();
    [[nodiscard]] CreditDomain *creditDomain();

    // The container whose holders the QML singletons hand out; set before the first QML file
    // loads. Null leaves the singletons without objects.
    static void setInstance(AppContainer *container);
    [[nodiscard]] static AppContainer *instance();

private:
    AppServices &m_services;
    InfoNotifier *m_info = nullptr;
    PreferencesNotifier *m_preferences = nullptr;
    ConversationNotifier *m_conversation = nullptr;
    std::unique_ptr<ConversationStore> m_conversationStore;
    SelectedOfferIndex *m_selectedDepositOfferIndex = nullptr;
    SelectedOfferIndex *m_selectedCreditsOfferIndex = nullptr;
    AutoPlayNotifier *m_autoPlay = nullptr;
    DepositNotifier *m_deposits = nullptr;
    CreditNotifier *m_credits = nullptr;
    CategoryListProvider<SupabaseDepositsCategory> *m_depositCategories = nullptr;
    CategoryListProvider<SupabaseCreditCategory> *m_creditCategories = nullptr;
    OfferChartSeries *m_depositChart = nullptr;
    OfferChartSeries *m_creditChart = nullptr;
    StatementDraft *m_statementDraft = nullptr;
    AppRouter *m_router = nullptr;
    DepositDomain *m_depositDomain = nullptr;
    CreditDomain *m_creditDomain = nullptr;
};
