import QtQuick
import Quorvane

// Credit-card offers on the rankings page.
RankingsOfferTab {
    feed: Credits.feed
    categories: Credits.categories
    series: Credits.series
    expandedRoute: "CreditsExpandedPage"
    card: CreditsItem {
        width: parent ? parent.width : 0
    }
}
