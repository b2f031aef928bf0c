pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The one place notices appear: bottom of the window, newest wins. A notice stays 4 seconds;
// one the user must act on (a refused file, a store set aside) stays until its Close button is
// pressed, and so does one that offers an action ("Undo") beside Close. A screen reader reads each
// as an alert.
Rectangle {
    id: root
    property string text
    // Shown until closed instead of for `duration`.
    property bool lasting: false
    // How long a brief notice stays, in milliseconds.
    property int duration: 4000
    // The action button's text; "" for a notice without one.
    property string actionText
    // The offer the action button answers, handed back by acted().
    property int actionId: 0
    // The action button of offer `offerId` was pressed.
    signal acted(int offerId)
    readonly property bool shown: lasting ? text !== "" : hideTimer.running
    function show(message: string, untilClosed: bool) {
        root.actionText = ""
        root.text = message
        root.lasting = untilClosed
        if (untilClosed)
            hideTimer.stop()
        else
            hideTimer.restart()
    }
    // A notice with an action button; it stays until closed or acted on.
    function offer(message: string, action: string, offerId: int) {
        root.show(message, true)
        root.actionText = action
        root.actionId = offerId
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
                                 - (actionButton.visible ? actionButton.implicitWidth + 16 : 0)
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.current.inverseOnSurface
        }
        NoticeButton {
            id: actionButton
            visible: root.actionText !== "" && root.shown
            text: root.actionText
            onClicked: {
                const offerId = root.actionId
                root.close()
                root.acted(offerId)
            }
        }
        NoticeButton {
            id: closeButton
            visible: root.lasting && root.shown
            text: qsTr("Close")
            onClicked: root.close()
        }
    }
    // A flat text button in the notice's colours; a screen reader's Press clicks it.
    component NoticeButton: Button {
        id: button
        flat: true
        Accessible.name: text
        Accessible.onPressAction: button.clicked()
        contentItem: Text {
            text: button.text
            font: Theme.current.labelLarge
            color: Theme.current.inversePrimary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
    }
    Timer {
        id: hideTimer
        interval: root.duration
    }
}
