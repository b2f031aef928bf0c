pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvane

// One kept conversation in the list: its title and date (pressing them opens it), then "Rename"
// and "Delete". The conversation shown is marked.
RowLayout {
    id: root

    required property real conversationId
    required property string title
    required property string dateText
    required property bool current

    signal openRequested(real conversationId)
    signal renameRequested(real conversationId, string title)
    signal deleteRequested(real conversationId, string title)

    spacing: 4

    QvPressable {
        id: open
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        padding: 8
        text: root.title
        Accessible.role: Accessible.Button
        Accessible.name: root.current ? qsTr("%1, %2, shown").arg(root.title).arg(root.dateText)
                                      : qsTr("%1, %2").arg(root.title).arg(root.dateText)
        onClicked: root.openRequested(root.conversationId)

        contentItem: ColumnLayout {
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.current.bodyMedium
                color: root.current ? Theme.current.primary : Theme.current.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: root.dateText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.current.bodySmall
                color: Theme.current.onSurfaceVariant
            }
        }
        background: Rectangle {
            radius: 8
            color: root.current ? Qt.alpha(Theme.current.primary, 0.12) : "transparent"
            border.width: open.visualFocus ? Theme.current.focusRingWidth : 0
            border.color: Theme.current.focusRingColor
            QvStateLayer {
                control: open
                contentColor: Theme.current.onSurface
                radius: 8
            }
        }
    }
    QvIconButton {
        text: qsTr("Rename %1").arg(root.title)
        showsToolTip: true
        iconName: "edit"
        onClicked: root.renameRequested(root.conversationId, root.title)
    }
    QvIconButton {
        text: qsTr("Delete %1").arg(root.title)
        showsToolTip: true
        iconName: "delete"
        onClicked: root.deleteRequested(root.conversationId, root.title)
    }
}
