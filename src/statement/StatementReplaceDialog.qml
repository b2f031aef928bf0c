pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// Asks before a new statement replaces the stored one. Only "Replace" replaces it; "Cancel",
// Escape and a click outside leave the stored statement as it is.
Dialog {
    id: root

    // The question, naming the stored statement's rows and dates.
    property string question

    // Replace was chosen.
    signal replaceChosen()

    // Shows the dialog asking `text`, with the focus on "Cancel".
    function ask(text: string) {
        root.question = text
        root.open()
        cancelButton.forceActiveFocus(Qt.OtherFocusReason)
    }

    title: qsTr("Replace the stored statement?")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (parent ? parent.width : 480) - 48)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Label {
        anchors.left: parent.left
        anchors.right: parent.right
        text: root.question
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The 6.4 linter has no type information for the button roles (they come from the platform
    // dialog helper).
    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        QvButton {
            id: cancelButton
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        }
        QvFilledButton {
            text: qsTr("Replace")
            onClicked: root.replaceChosen()
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
    }
}
