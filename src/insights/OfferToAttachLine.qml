pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvane

// The offer the next question will carry, with a way to leave it out of that question. Hidden
// while a reply arrives and when no offer would go.
RowLayout {
    visible: Assistant.offerToAttach !== "" && !Assistant.replying
    spacing: 4

    MaterialIcon {
        name: "local_offer"
        size: 16
        color: Theme.current.primary
    }
    QvSmallText {
        Layout.fillWidth: true
        text: qsTr("%1 will be attached").arg(Assistant.offerToAttach)
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    QvIconButton {
        iconName: "close"
        iconSize: 18
        // No tool tip: its text would show the offer's name as rich text.
        text: qsTr("Leave out %1").arg(Assistant.offerToAttach)
        onClicked: Assistant.leaveOutOffer()
    }
}
