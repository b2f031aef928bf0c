#include "navigation/routes.h"

namespace {
using enum NavigatorKey;

// Paths, names, navigators and parents are part of how screens find each other: keep in sync
// with the screens' QML files. "CSVEditPage" takes the id of the statement draft to open; the
// viewer reads the stored statement from the profile holder and takes nothing.
constexpr RouteDef routes[] = {
    {"/", "/", "OnboardingPage", Root, "", false, "onboarding/OnboardingPage.qml"},
    {"/info", "info", "InfoPage", Root, "/", false, "onboarding/InfoPage.qml"},
    {"/info/csv_edit", "csv_edit", "CSVEditPage", Root, "/info", true, "statement/CSVEditPage.qml"},
    {"/rankings", "/rankings", "RankingsPage", Shell, "", false, "rankings/RankingsPage.qml"},
    {"/rankings/expanded/credits", "expanded/credits", "CreditsExpandedPage", Root, "/rankings", false,
     "rankings/CreditsExpandedPage.qml"},
    {"/rankings/expanded/deposit", "expanded/deposit", "DepositExpandedPage", Root, "/rankings", false,
     "rankings/DepositExpandedPage.qml"},
    {"/insights", "/insights", "InsightsPage", Shell, "", false, "insights/InsightsPage.qml"},
    {"/settings", "/settings", "SettingsPage", Shell, "", false, "settings/SettingsPage.qml"},
    {"/settings/csv_view", "csv_view", "CSVViewPage", Root, "/settings", false, "statement/CSVViewPage.qml"},
    {"/settings/glance", "glance", "StatementGlancePage", Root, "/settings", false,
     "statement/StatementGlancePage.qml"},
    {"/settings/assistant_context", "assistant_context", "AssistantContextPage", Root, "/settings", false,
     "settings/AssistantContextPage.qml"},
};

constexpr NavItem items[] = {
    {"sort", "sort", "RankingsPage", "/rankings", "Rankings"},
    {"lightbulb_outline", "lightbulb", "InsightsPage", "/insights", "Insights"},
    {"settings_outline", "settings", "SettingsPage", "/settings", "Settings"},
};
} // namespace

std::span<const RouteDef> routeTable() {
    return routes;
}

const RouteDef *routeByName(QStringView name) {
    for (const auto &r : routes)
        if (name == QLatin1String(r.name))
            return &r;
    return nullptr;
}

const RouteDef *routeByPath(QStringView fullPath) {
    for (const auto &r : routes)
        if (fullPath == QLatin1String(r.fullPath))
            return &r;
    return nullptr;
}

std::span<const NavItem> navItems() {
    return items;
}

int selectedNavItem(QStringView location) {
    for (size_t i = 0; i < std::size(items); ++i)
        if (location.startsWith(QLatin1String(items[i].path)))
            return int(i);
    return -1;
}
