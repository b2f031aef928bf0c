pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// The deposit offers strip of the insights page (pages at 0.95 of the width).
OfferStrip {
    feed: Deposits.feed
    categories: Deposits.categories
    selection: Deposits.selection
    autoPlay: Deposits.autoPlay
    pageFraction: 0.95
    credit: false
}
