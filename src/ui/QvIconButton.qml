pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// A button that shows only a Material icon, 40 x 40: `text` is what a screen reader says and, with
// `showsToolTip`, what a hover shows. No fill unless `containerColor` gives one.
QvPressable {
    id: control

    required property string iconName
    property real iconSize: 24
    property color iconColor: Theme.current.onSurfaceVariant
    property color containerColor: "transparent"
    property real radius: width / 2
    property bool showsToolTip: false

    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    ToolTip.visible: control.showsToolTip && control.hovered
    ToolTip.text: control.text

    contentItem: MaterialIcon {
        name: control.iconName
        size: control.iconSize
        color: control.iconColor
    }

    background: Rectangle {
        radius: control.radius
        color: control.containerColor

        QvStateLayer {
            control: control
            contentColor: control.iconColor
            radius: control.radius
        }
    }
}
