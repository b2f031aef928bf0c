pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// A card of the theme: no fill, no elevation, a thin rounded outline. No inner padding: the
// content sets its own margins.
Frame {
    id: control

    padding: 0

    background: Rectangle {
        color: Theme.current.cardColor
        radius: Theme.current.cardRadius
        border.width: Theme.current.cardOutlineWidth
        border.color: Theme.current.cardOutlineColor
    }
}
