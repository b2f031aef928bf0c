import QtQuick
import Quorvane

// The credit-card offers strip of the insights page (pages at 0.9 of the width).
OfferStrip {
    id: root
    feed: App.creditProvider
    categories: App.creditCategoriesProvider
    selection: App.selectedCreditsOfferIndex
    pageFraction: 0.9
    card: Component {
        CreditsItem {
            width: root.pageWidth - 4
            height: ListView.view.height
        }
    }
}
