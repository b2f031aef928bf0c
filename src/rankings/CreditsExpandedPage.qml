import QtQuick
import Quorvane

// Every credit-card offer of the shown category.
OfferExpandedList {
    objectName: "CreditsExpandedPage"
    title: qsTr("Credits offers")
    feed: Credits.feed
    categories: Credits.categories
    series: Credits.series
    errorText: qsTr("An error occurred while getting credit card offers")
    emptyText: qsTr("No credit card offers found")
    showsDeposits: false
}
