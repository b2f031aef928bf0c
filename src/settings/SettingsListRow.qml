pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// A row of the settings list: an icon, a title and, at its end, whatever the row holds (a
// button, a drop-down). Rounded, tinted with the surface variant at the settings tint.
Rectangle {
    id: row

    required property string iconName
    required property string title
    // The row's trailing control.
    default property alias trailing: trailingSlot.data

    implicitHeight: 56
    radius: 10
    color: Qt.alpha(Theme.current.surfaceVariant, 0.2)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16

        MaterialIcon {
            name: row.iconName
            color: Theme.current.onSurfaceVariant
        }
        QvHeading {
            Layout.fillWidth: true
            text: row.title
            font: Theme.current.bodyLarge
            elide: Text.ElideRight
        }
        Item {
            id: trailingSlot
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
