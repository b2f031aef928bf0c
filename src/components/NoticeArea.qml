pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The one place transient notices appear: bottom of the window, 4 seconds each, newest wins.
Rectangle {
    id: root
    property string text
    function show(message: string) {
        root.text = message
        hideTimer.restart()
    }

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(label.implicitWidth + 48, parent.width - 48)
    height: label.implicitHeight + 28
    radius: 8
    color: Material.theme === Material.Dark ? "#E6E1E5" : "#313033"
    visible: opacity > 0
    opacity: hideTimer.running ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 150 } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Label {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.parent.width - 96)
        text: root.text
        wrapMode: Text.Wrap
        color: Material.theme === Material.Dark ? "#313033" : "#F4EFF4"
    }
    Timer {
        id: hideTimer
        interval: 4000
    }
}
