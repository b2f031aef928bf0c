pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// Asks before an offer's link opens in the browser. Only "Open" opens it; "Cancel", Escape and a
// click outside close the dialog and open nothing. The link shows as plain text.
Dialog {
    id: root

    // The link asked about, as the offer gives it.
    property string link

    // Shows the dialog for `url`.
    function ask(url: string) {
        root.link = url
        root.open()
    }

    title: qsTr("Opening a link")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (parent ? parent.width : 480) - 48)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAccepted: LinkOpener.open(root.link)

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: qsTr("This will open following link in your browser")
            wrapMode: Text.Wrap
            Accessible.name: text
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: linkText.implicitHeight + 24
            radius: Theme.current.cardRadius
            color: Theme.current.surface
            Text {
                id: linkText
                anchors.fill: parent
                anchors.margins: 12
                text: root.link
                textFormat: Text.PlainText
                font: LinkOpener.linkFont
                color: Theme.current.onSurface
                wrapMode: Text.WrapAnywhere
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: root.link
            }
        }
    }

    // The 6.4 linter has no type information for the button roles (they come from the platform
    // dialog helper).
    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        QvButton {
            text: qsTr("Cancel")
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        }
        QvFilledButton {
            text: qsTr("Open")
            containerColor: Theme.current.errorContainer
            contentColor: Theme.current.error
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
    }
}
