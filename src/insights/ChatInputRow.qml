pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The chat's input row: an outlined one-line field with the rotating hint, and the send button,
// which turns into "Stop" while a reply arrives. Both stay enabled at all times. The hint is read
// here only, so its turn redraws this row alone.
RowLayout {
    id: root

    required property InsightChat chat
    // Exposed for tests that turn the hints faster.
    readonly property HintText hint: hintText

    spacing: 8
    implicitHeight: 40

    HintText {
        id: hintText
        info: Profile
    }
    // The hint list is fixed after the first frame this row shows.
    Connections {
        target: root.Window.window
        enabled: !hintText.started
        function onFrameSwapped() { hintText.start() }
    }

    TextField {
        id: field
        Layout.fillWidth: true
        Layout.preferredHeight: 40
        leftPadding: 12
        rightPadding: 12
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        font: Theme.current.bodyMedium
        color: Theme.current.onSurface
        placeholderText: hintText.text
        placeholderTextColor: Theme.current.hintColor
        selectByMouse: true
        Accessible.name: qsTr("Message to the assistant")
        Accessible.description: placeholderText
        background: Rectangle {
            color: "transparent"
            radius: 8
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? Theme.current.primary : Theme.current.outline
        }
        onTextEdited: root.chat.edited()
        onAccepted: field.text = root.chat.submit(field.text)
    }

    QvIconButton {
        id: send
        readonly property bool stops: root.chat.conversation.replying
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        text: stops ? qsTr("Stop") : qsTr("Send")
        showsToolTip: true
        iconName: send.stops ? "stop" : "send"
        iconColor: Theme.current.primary
        onClicked: field.text = root.chat.sendOrStop(field.text)
    }
}
