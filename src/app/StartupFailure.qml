pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quorvane

// Shown instead of the main window when a start-up step fails: the cause in plain words, the
// technical detail below it, "Quit" and "Retry" (when retrying can help).
ApplicationWindow {
    id: root
    required property string message
    required property string detail
    // False when retrying cannot help (another instance holds the data folder): only "Quit".
    required property bool canRetry
    signal retryRequested()
    signal quitRequested()

    title: "Quorvane"
    width: 520
    height: 260
    visible: true
    color: Theme.current.background
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.current.primary
    Material.accent: Theme.current.primary
    Material.background: Theme.current.background
    Material.foreground: Theme.current.onSurface
    font.family: Theme.current.bodyMedium.family

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: root.message
            wrapMode: Text.Wrap
            font: Theme.current.titleMedium
            color: Theme.current.onSurface
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            Layout.fillWidth: true
            visible: root.detail.length > 0
            text: root.detail
            wrapMode: Text.Wrap
            font: Theme.current.bodyMedium
            color: Theme.current.onSurfaceVariant
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            QvOutlinedButton {
                text: qsTr("Quit")
                onClicked: root.quitRequested()
            }
            QvFilledButton {
                visible: root.canRetry
                text: qsTr("Retry")
                focus: true
                onClicked: root.retryRequested()
            }
        }
    }
}
