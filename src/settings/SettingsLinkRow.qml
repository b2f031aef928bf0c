pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// A settings row that opens a page: icon, title and a chevron, pressable as a whole.
QvPressable {
    id: row

    required property string iconName

    implicitHeight: 56

    background: Rectangle {
        radius: 10
        color: Qt.alpha(Theme.current.surfaceVariant, 0.2)

        QvStateLayer {
            control: row
            contentColor: Theme.current.onSurface
            radius: 10
        }
    }

    contentItem: RowLayout {
        spacing: 16

        MaterialIcon {
            Layout.leftMargin: 16
            name: row.iconName
            color: Theme.current.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            text: row.text
            font: Theme.current.bodyLarge
            color: Theme.current.onSurface
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        MaterialIcon {
            Layout.rightMargin: 16
            name: "chevron_right"
            color: Theme.current.onSurfaceVariant
        }
    }
}
