pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvane

// Finds text in the conversation: the field (Enter: next, Shift+Enter: previous), how many
// entries match, "Previous", "Next" and "Close" (also Escape).
RowLayout {
    id: root

    required property InsightChat chat

    signal closed()

    function start() {
        root.visible = true
        field.selectAll()
        field.forceActiveFocus()
    }
    function close() {
        root.chat.findText = ""
        root.visible = false
        root.closed()
    }

    visible: false
    spacing: 4

    QvTextField {
        id: field
        Layout.fillWidth: true
        placeholderText: qsTr("Find in conversation")
        Accessible.name: qsTr("Find text")
        onTextEdited: root.chat.findText = text
        Keys.onReturnPressed: event => root.chat.findNext((event.modifiers & Qt.ShiftModifier) !== 0)
        Keys.onEnterPressed: event => root.chat.findNext((event.modifiers & Qt.ShiftModifier) !== 0)
        Keys.onEscapePressed: root.close()
    }
    QvSmallText {
        text: root.chat.findStatus
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    QvIconButton {
        text: qsTr("Previous match")
        showsToolTip: true
        iconName: "keyboard_arrow_up"
        onClicked: root.chat.findNext(true)
    }
    QvIconButton {
        text: qsTr("Next match")
        showsToolTip: true
        iconName: "keyboard_arrow_down"
        onClicked: root.chat.findNext(false)
    }
    QvIconButton {
        text: qsTr("Close find")
        showsToolTip: true
        iconName: "close"
        onClicked: root.close()
    }
}
