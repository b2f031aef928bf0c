pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// A drop-down that opens the way a keyboard or a screen reader user expects: Return, Enter, F4 and
// Alt+Down open its list as Space and a click do, and a screen reader's press on the closed
// drop-down opens it (on the open one, closes it). Inside the open list the arrows move, Return
// chooses and Escape closes; Up and Down on the closed drop-down choose the next entry at once.
ComboBox {
    id: box

    // The key that opened the list: its release is not the drop-down's "choose and close".
    property int openingKey: 0

    function openList(event: KeyEvent) {
        if (box.popup.visible) {
            event.accepted = false
            return
        }
        event.accepted = true
        box.openingKey = event.key
        box.popup.open()
    }
    function keyReleased(event: KeyEvent) {
        event.accepted = event.key === box.openingKey
        box.openingKey = 0
    }

    Accessible.role: Accessible.ComboBox
    Accessible.onPressAction: box.popup.visible ? box.popup.close() : box.popup.open()
    Keys.onReturnPressed: event => box.openList(event)
    Keys.onEnterPressed: event => box.openList(event)
    Keys.onReleased: event => box.keyReleased(event)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F4 || (event.key === Qt.Key_Down && (event.modifiers & Qt.AltModifier)))
            box.openList(event)
    }
}
