pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// The one place transient notices appear: bottom of the window, 4 seconds each, newest wins.
Rectangle {
    id: root
    property string text
    // How long a notice stays, in milliseconds.
    property int duration: 4000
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
    color: Theme.current.inverseSurface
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
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.current.inverseOnSurface
    }
    Timer {
        id: hideTimer
        interval: root.duration
    }
}
