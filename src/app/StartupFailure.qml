pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Shown instead of the main window when a start-up step fails.
ApplicationWindow {
    id: root
    required property string message
    required property string detail
    signal retryRequested()
    signal quitRequested()

    title: "Quorvane"
    width: 460
    height: 220
    visible: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: root.message
            wrapMode: Text.Wrap
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            Layout.fillWidth: true
            text: root.detail
            wrapMode: Text.Wrap
            opacity: 0.7
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                text: "Quit"
                Accessible.name: text
                onClicked: root.quitRequested()
            }
            Button {
                text: "Retry"
                highlighted: true
                Accessible.name: text
                onClicked: root.retryRequested()
            }
        }
    }
}
