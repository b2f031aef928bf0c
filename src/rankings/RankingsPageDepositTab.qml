import QtQuick
import Quorvane

// Deposit offers on the rankings page.
RankingsOfferTab {
    feed: Deposits.feed
    categories: Deposits.categories
    series: Deposits.series
    expandedRoute: "DepositExpandedPage"
    card: DepositItem {
        width: parent ? parent.width : 0
    }
}
