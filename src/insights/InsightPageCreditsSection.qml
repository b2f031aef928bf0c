pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// The credit-card offers strip of the insights page (pages at 0.9 of the width).
OfferStrip {
    feed: App.creditProvider
    categories: App.creditCategoriesProvider
    selection: App.selectedCreditsOfferIndex
    pageFraction: 0.9
    credit: true
}
