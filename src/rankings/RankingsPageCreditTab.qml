import QtQuick
import Quorvane

// Credit-card offers on the rankings page.
RankingsOfferTab {
    feed: App.creditProvider
    categories: App.creditCategoriesProvider
    series: App.creditChartValues
    expandedRoute: "CreditsExpandedPage"
    card: CreditsItem {
        width: parent ? parent.width : 0
    }
}
