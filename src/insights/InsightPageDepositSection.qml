pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// The deposit offers strip of the insights page (pages at 0.95 of the width).
OfferStrip {
    feed: App.depositProvider
    categories: App.depositCategoriesProvider
    selection: App.selectedDepositOfferIndex
    pageFraction: 0.95
    credit: false
}
