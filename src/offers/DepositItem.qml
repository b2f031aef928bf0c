pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// A deposit offer card: the bank logo centred in a light grey 48 x 48 square.
OfferCard {
    id: card
    figureName: qsTr("Annual percentage yield")
    subtitleName: qsTr("Bank")

    Rectangle {
        anchors.fill: parent
        // The theme's neutral grey, at 10 %.
        color: Qt.alpha(Theme.current.hintColor, 0.1)
        radius: 2
        OfferLogoImage {
            anchors.centerIn: parent
            width: 36
            source: card.logoSource
        }
    }
}
