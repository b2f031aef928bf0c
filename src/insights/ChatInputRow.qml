pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The chat's input row: an outlined field with the rotating hint (Enter sends, Shift+Enter adds a
// line), and the send button, which turns into "Stop" while a reply arrives. Both stay enabled at
// all times. The hint is read here only, so its turn redraws this row alone.
RowLayout {
    id: root

    required property InsightChat chat
    // Exposed for tests that turn the hints faster.
    readonly property HintText hint: hintText

    spacing: 8

    // Puts the last question in the field to be changed and sent again.
    function startEditing() {
        field.replaceText(root.chat.startEditing(field.text))
        field.forceActiveFocus()
        field.cursorPosition = field.length
    }
    function focusField() {
        field.forceActiveFocus()
    }
    function cancelEditing() {
        field.replaceText(root.chat.cancelEditing())
    }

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

    // Grows with its lines up to a few, then scrolls.
    ScrollView {
        id: scroller
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(Math.max(40, field.implicitHeight), 160)
        Layout.alignment: Qt.AlignBottom

        TextArea {
            id: field
            // Set while the row replaces the text itself, so only the user's edits count as edits.
            property bool replacing: false
            function replaceText(value: string) {
                replacing = true
                text = value
                replacing = false
            }

            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 10
            wrapMode: TextEdit.Wrap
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
            onTextChanged: if (!replacing) root.chat.edited()
            // Enter sends; Shift+Enter starts a new line.
            Keys.onPressed: event => {
                if (root.chat.sendsOnKey(event.key, event.modifiers)) {
                    event.accepted = true
                    field.replaceText(root.chat.submit(field.text))
                } else if (event.key === Qt.Key_Escape && root.chat.editing) {
                    event.accepted = true
                    root.cancelEditing()
                }
            }
        }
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
        Layout.alignment: Qt.AlignBottom
        onClicked: field.replaceText(root.chat.sendOrStop(field.text))
    }
}
