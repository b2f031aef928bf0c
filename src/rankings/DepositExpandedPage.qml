import QtQuick
import Quorvane

// Every deposit offer of the shown category.
OfferExpandedList {
    objectName: "DepositExpandedPage"
    title: qsTr("Deposit Offers")
    feed: Deposits.feed
    categories: Deposits.categories
    series: Deposits.series
    errorText: qsTr("An error occurred while getting deposit offers")
    emptyText: qsTr("No deposits offers found")
    showsDeposits: true
}
