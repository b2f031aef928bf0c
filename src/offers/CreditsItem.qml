pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// A credit-card offer card: the card picture, 36 wide.
OfferCard {
    id: card
    figureName: qsTr("Estimated rewards")
    subtitleName: qsTr("Intro bonus")

    OfferLogoImage {
        anchors.centerIn: parent
        width: 36
        source: card.logoSource
    }
}
