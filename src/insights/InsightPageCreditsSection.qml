pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// The credit-card offers strip of the insights page (pages at 0.9 of the width).
OfferStrip {
    feed: Credits.feed
    categories: Credits.categories
    selection: Credits.selection
    autoPlay: Credits.autoPlay
    pageFraction: 0.9
    credit: true
}
