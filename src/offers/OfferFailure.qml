pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// One line saying the offers could not be loaded, with "Try again".
RowLayout {
    id: root
    signal retry()

    spacing: 12
    QvRoleLabel {
        Layout.fillWidth: true
        text: qsTr("The offers could not be loaded.")
        color: Theme.current.error
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
    }
    QvOutlinedButton {
        text: qsTr("Try again")
        leadingIcon: "refresh"
        onClicked: root.retry()
    }
}
