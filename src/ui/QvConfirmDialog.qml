pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// Asks before something that cannot be undone. Only the confirming button (`confirmText`, in the
// error colours) emits `confirmed()`; "Cancel", Escape and a click outside close the dialog and
// change nothing.
Dialog {
    id: root

    // What the dialog says under its title.
    property string message
    // The confirming button's label ("Delete").
    property string confirmText

    signal confirmed()

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (parent ? parent.width : 440) - 48)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Label {
        anchors.left: parent.left
        anchors.right: parent.right
        text: root.message
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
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
            text: root.confirmText
            containerColor: Theme.current.errorContainer
            contentColor: Theme.current.error
            onClicked: root.confirmed()
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
    }
}
