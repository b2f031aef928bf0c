import QtQuick
import Quorvane

// Every credit-card offer of the shown category.
OfferExpandedList {
    title: qsTr("Credits offers")
    feed: App.creditProvider
    categories: App.creditCategoriesProvider
    series: App.creditChartValues
    errorText: qsTr("An error occurred while getting credit card offers")
    emptyText: qsTr("No credit card offers found")
    showsDeposits: false
}
