pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The insights screen: the offers strip of the profile's kind of account (deposits for an
// asset, credit cards for a liability), 16 below it the assistant chat filling the rest.
Page {
    id: root

    objectName: "InsightsPage"
    Accessible.name: qsTr("Insights")

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 16

        // Readable widths on a wide window, centred: the offers as wide as a list (1,200), the
        // chat as a column of text (840).
        Loader {
            id: offerStrip
            Layout.fillWidth: true
            Layout.maximumWidth: 1200
            Layout.alignment: Qt.AlignHCenter
            source: Profile.state.bankAccounts === "liability" ? "InsightPageCreditsSection.qml"
                                                               : "InsightPageDepositSection.qml"
            // The offers may have arrived before the strip was there to pass the change on.
            onLoaded: Assistant.shownOfferChanged()
        }
        // The assistant names the offer its next question will carry.
        Connections {
            target: offerStrip.item as OfferStrip
            function onShownOfferChanged() { Assistant.shownOfferChanged() }
        }
        InsightPageChatSection {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 840
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
