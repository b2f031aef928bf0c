pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The one place notices appear: bottom of the window, newest wins. A notice stays 4 seconds;
// one the user must act on (a refused file, a store set aside) stays until its Close button is
// pressed. A screen reader reads each as an alert.
Rectangle {
    id: root
    property string text
    // Shown until closed instead of for `duration`.
    property bool lasting: false
    // How long a brief notice stays, in milliseconds.
    property int duration: 4000
    readonly property bool shown: lasting ? text !== "" : hideTimer.running
    function show(message: string, untilClosed: bool) {
        root.text = message
        root.lasting = untilClosed
        if (untilClosed)
            hideTimer.stop()
        else
            hideTimer.restart()
    }
    function close() {
        hideTimer.stop()
        root.lasting = false
    }

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(row.implicitWidth + 48, parent.width - 48)
    height: row.implicitHeight + 28
    radius: 8
    color: Theme.current.inverseSurface
    visible: opacity > 0
    opacity: root.shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 150 } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
    Accessible.ignored: !root.shown

    RowLayout {
        id: row
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.parent.width - 96)
        spacing: 16
        Label {
            id: label
            Layout.fillWidth: true
            Layout.maximumWidth: root.parent.width - 96 - (closeButton.visible ? closeButton.implicitWidth + 16 : 0)
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.current.inverseOnSurface
        }
        Button {
            id: closeButton
            visible: root.lasting && root.shown
            flat: true
            text: qsTr("Close")
            Accessible.name: text
            onClicked: root.close()
            contentItem: Text {
                text: closeButton.text
                font: Theme.current.labelLarge
                color: Theme.current.inversePrimary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
        }
    }
    Timer {
        id: hideTimer
        interval: root.duration
    }
}
