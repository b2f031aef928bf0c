import QtQuick
import Quorvane

// Deposit offers on the rankings page.
RankingsOfferTab {
    feed: App.depositProvider
    categories: App.depositCategoriesProvider
    series: App.depositChartValues
    expandedRoute: "DepositExpandedPage"
    card: DepositItem {
        width: parent ? parent.width : 0
    }
}
