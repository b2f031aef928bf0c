pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// What the rankings page shows while the profile does not say whether the account is an asset
// or a liability.
Flickable {
    id: root
    contentHeight: column.implicitHeight
    flickableDirection: Flickable.VerticalFlick

    ColumnLayout {
        id: column
        x: 16
        width: root.width - 32
        spacing: 16
        RankingsTitle {}
        Label {
            Layout.fillWidth: true
            text: qsTr("Answer whether your bank account is an asset or a liability in the profile questions to see offers.")
            wrapMode: Text.Wrap
            Accessible.name: text
        }
        QvOutlinedButton {
            text: qsTr("Answer the profile questions")
            leadingIcon: "person_outline"
            onClicked: Navigation.go("InfoPage")
        }
    }
}
