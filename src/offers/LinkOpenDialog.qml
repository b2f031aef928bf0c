pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// Asks before an offer's link opens in the browser. Only "Open" opens it; "Cancel", Escape and a
// click outside close the dialog and open nothing. The address shows as it will be opened, with
// invisible characters escaped. When no browser can be started, the dialog comes back saying so
// and offers to copy the link instead.
Dialog {
    id: root

    // The link asked about, as the offer gives it.
    property string link
    // Opening it failed: the dialog offers to copy it.
    property bool failed: false

    // Shows the dialog for `url`.
    function ask(url: string) {
        root.link = url
        root.failed = false
        root.open()
    }

    title: qsTr("Opening a link")
    modal: true
    // The window behind dims to the theme's scrim; the style's own dim is light grey in dark.
    Overlay.modal: Rectangle {
        color: Theme.current.modalScrimColor
    }
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (parent ? parent.width : 480) - 48)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Connections {
        target: LinkOpener
        function onOpenFailed(link: string) {
            root.link = link
            root.failed = true
            root.open()
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8
        Label {
            Layout.fillWidth: true
            visible: !root.failed
            text: qsTr("This will open following link in your browser")
            wrapMode: Text.Wrap
            Accessible.name: text
        }
        Label {
            Layout.fillWidth: true
            visible: root.failed
            text: qsTr("The link could not be opened: no browser could be started. You can copy it and paste it into your browser.")
            wrapMode: Text.Wrap
            color: Theme.current.error
            Accessible.role: Accessible.AlertMessage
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
                text: LinkOpener.displayText(root.link)
                textFormat: Text.PlainText
                font: LinkOpener.linkFont
                color: Theme.current.onSurface
                wrapMode: Text.WrapAnywhere
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // The 6.4 linter has no type information for the button roles (they come from the platform
    // dialog helper).
    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        QvButton {
            text: root.failed ? qsTr("Close") : qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        }
        QvFilledButton {
            visible: !root.failed
            text: qsTr("Open")
            containerColor: Theme.current.errorContainer
            contentColor: Theme.current.error
            onClicked: LinkOpener.open(root.link)
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
        QvFilledButton {
            visible: root.failed
            text: qsTr("Copy link")
            onClicked: LinkOpener.copy(root.link)
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
    }
}
