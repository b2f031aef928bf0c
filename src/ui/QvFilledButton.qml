pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// A filled button of the theme: primary fill, corner radius 8.
QvButton {
    id: control

    // Fill while enabled; a screen with its own palette may replace it (and contentColor).
    property color containerColor: Theme.current.primary

    contentColor: Theme.current.onPrimary

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: Theme.current.buttonHeight
        radius: Theme.current.filledButtonRadius
        color: control.enabled ? control.containerColor : Theme.current.disabledContainerColor

        QvStateLayer {
            control: control
            contentColor: control.contentColor
            radius: Theme.current.filledButtonRadius
        }
    }
}
