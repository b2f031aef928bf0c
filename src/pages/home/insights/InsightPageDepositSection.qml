import QtQuick
import Quorvane

// The deposit offers strip of the insights page (pages at 0.95 of the width).
OfferStrip {
    id: root
    feed: App.depositProvider
    categories: App.depositCategoriesProvider
    selection: App.selectedDepositOfferIndex
    pageFraction: 0.95
    card: Component {
        DepositItem {
            width: root.pageWidth - 4
            height: ListView.view.height
        }
    }
}
