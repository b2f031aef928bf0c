pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// An outlined button of the theme: no fill, corner radius 8, outline in the surface variant at
// 80 %, label in the primary colour.
QvButton {
    id: control

    // Outline while enabled; a screen on its own background (the welcome gradient) may replace
    // it and contentColor.
    property color outlineColor: Theme.current.outlinedButtonOutlineColor

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: Theme.current.buttonHeight
        radius: Theme.current.outlinedButtonRadius
        color: "transparent"
        border.width: Theme.current.outlinedButtonOutlineWidth
        border.color: control.enabled ? control.outlineColor : Theme.current.disabledContainerColor

        QvStateLayer {
            control: control
            contentColor: control.contentColor
            radius: Theme.current.outlinedButtonRadius
        }
    }
}
