pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// Asks for a conversation's new title, filled with the current one. "Rename" (or Enter in the
// field) renames it when the title is not blank; "Cancel" and Escape leave it.
Dialog {
    id: root

    property real conversationId

    signal renamed(real conversationId, string title)

    function ask(id: real, title: string) {
        root.conversationId = id
        field.text = title
        root.open()
        field.selectAll()
        field.forceActiveFocus()
    }
    function rename() {
        if (field.text.trim() === "")
            return
        root.renamed(root.conversationId, field.text)
        root.close()
    }

    title: qsTr("Rename conversation")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (parent ? parent.width : 440) - 48)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    QvTextField {
        id: field
        anchors.left: parent.left
        anchors.right: parent.right
        Accessible.name: qsTr("Conversation title")
        onAccepted: root.rename()
    }

    // The 6.4 linter has no type information for the button roles (they come from the platform
    // dialog helper).
    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        QvButton {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        }
        QvFilledButton {
            text: qsTr("Rename")
            enabled: field.text.trim() !== ""
            onClicked: root.rename()
        }
    }
}
