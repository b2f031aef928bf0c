pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvane

// One message the assistant receives: who it is sent as, and its exact text, selectable, with a
// button that copies it.
QvCard {
    id: entry

    required property string heading
    required property string text
    required property string copyLabel
    signal copyRequested()

    ColumnLayout {
        width: entry.availableWidth
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.topMargin: 4
            QvHeading {
                Layout.fillWidth: true
                text: entry.heading
                font: Theme.current.titleSmall
                color: Theme.current.primary
            }
            QvIconButton {
                text: entry.copyLabel
                showsToolTip: true
                iconName: "content_copy"
                iconSize: 18
                onClicked: entry.copyRequested()
            }
        }
        TextEdit {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            text: entry.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            persistentSelection: true
            wrapMode: TextEdit.Wrap
            Accessible.role: Accessible.EditableText
            font.family: "monospace"
            font.pixelSize: Theme.current.bodyMedium.pixelSize
            color: Theme.current.onSurface
            selectionColor: Theme.current.primary
            selectedTextColor: Theme.current.onPrimary
            Accessible.name: entry.heading
        }
    }
}
