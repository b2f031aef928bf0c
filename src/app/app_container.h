#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppRouter;
class AppServices;
class AutoPlayNotifier;
class ConversationNotifier;
class CreditNotifier;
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
class QJSEngine;
class QQmlEngine;
class SelectedOfferIndex;
class StatementDraft;

Q_MOC_INCLUDE("navigation/router.h")
Q_MOC_INCLUDE("profile/info_notifier.h")
Q_MOC_INCLUDE("profile/preferences_notifier.h")
Q_MOC_INCLUDE("core/error_reporter.h")
Q_MOC_INCLUDE("offers/carousel_selection.h")
Q_MOC_INCLUDE("assistant/conversation_notifier.h")
Q_MOC_INCLUDE("offers/credit_notifier.h")
Q_MOC_INCLUDE("offers/deposit_notifier.h")
Q_MOC_INCLUDE("offers/offer_categories.h")
Q_MOC_INCLUDE("offers/offer_chart_values.h")
Q_MOC_INCLUDE("statement/statement_draft.h")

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
    // The assistant conversation (primed on first use).
    Q_PROPERTY(ConversationNotifier *conversationProvider READ conversationProvider CONSTANT)
    // Position of the deposit offer the insights carousel shows.
    Q_PROPERTY(SelectedOfferIndex *selectedDepositOfferIndex READ selectedDepositOfferIndex CONSTANT)
    // Position of the credit-card offer the insights carousel shows.
    Q_PROPERTY(SelectedOfferIndex *selectedCreditsOfferIndex READ selectedCreditsOfferIndex CONSTANT)
    // Whether the carousels still turn by themselves.
    Q_PROPERTY(AutoPlayNotifier *autoPlayProvider READ autoPlayProvider CONSTANT)
    // Deposit offers, paged per category (a DepositNotifier).
    Q_PROPERTY(OfferFeed *depositProvider READ depositProvider CONSTANT)
    // Credit-card offers, paged per category (a CreditNotifier).
    Q_PROPERTY(OfferFeed *creditProvider READ creditProvider CONSTANT)
    // Deposit categories the backend offers.
    Q_PROPERTY(OfferCategories *depositCategoriesProvider READ depositCategoriesProvider CONSTANT)
    // Credit-card categories the backend offers.
    Q_PROPERTY(OfferCategories *creditCategoriesProvider READ creditCategoriesProvider CONSTANT)
    // Chart bars of the deposit feed's shown category.
    Q_PROPERTY(OfferChartSeries *depositChartValues READ depositChartValues CONSTANT)
    // Chart bars of the credit feed's shown category.
    Q_PROPERTY(OfferChartSeries *creditChartValues READ creditChartValues CONSTANT)
    // The statement file chosen for the column editor.
    Q_PROPERTY(StatementDraft *statementDraft READ statementDraft CONSTANT)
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
    [[nodiscard]] static QVariantList navItemList();

    // The container QML engines hand out; set before the first QML file loads.
    static void setInstance(AppContainer *container);
    [[nodiscard]] static AppContainer *instance();
    static AppContainer *create(QQmlEngine *, QJSEngine *);

private:
    AppServices &m_services;
    InfoNotifier *m_info = nullptr;
    PreferencesNotifier *m_preferences = nullptr;
    ConversationNotifier *m_conversation = nullptr;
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
};
