pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// Why the chosen file gives no table, in plain words; content that is not UTF-8 can be read as
// Windows-1252 instead.
Item {
    id: root

    required property CsvEditModel editor

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        spacing: 16

        QvRoleLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.editor.problemText
            font: Theme.current.bodyLarge
            Accessible.role: Accessible.AlertMessage
        }
        QvFilledButton {
            Layout.alignment: Qt.AlignHCenter
            visible: root.editor.canReadAsWindows1252
            focus: true
            text: qsTr("Read as Windows-1252")
            onClicked: root.editor.readAsWindows1252()
        }
    }
}
