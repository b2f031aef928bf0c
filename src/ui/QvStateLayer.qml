pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quorvane

// The hover, press and keyboard-focus feedback of a button, drawn over its background: a layer
// of the content colour and, with keyboard focus, a ring around the button.
Item {
    id: layer

    required property T.AbstractButton control
    required property color contentColor
    required property real radius

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        radius: layer.radius
        color: layer.contentColor
        opacity: !layer.control.enabled ? 0
               : layer.control.down ? Theme.current.pressedOpacity
               : layer.control.visualFocus ? Theme.current.focusOpacity
               : layer.control.hovered ? Theme.current.hoverOpacity : 0
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -2 * Theme.current.focusRingWidth
        radius: layer.radius + 2 * Theme.current.focusRingWidth
        color: "transparent"
        border.width: Theme.current.focusRingWidth
        border.color: Theme.current.focusRingColor
        visible: layer.control.visualFocus
    }
}
