pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T

// The base of everything a person presses: cards, rows, chips and buttons. A click, Space (the
// button's own key), Return or Enter while it has the focus, and a screen reader's Press action
// all end in one `clicked()`, so a user of this item reacts in `onClicked` alone. Which look it
// has (background, content) is up to the item built on it; its size follows them.
T.AbstractButton {
    id: control

    // Acts as a click does, unless the control is disabled.
    function activate() {
        if (control.enabled)
            control.clicked()
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Accessible.onPressAction: control.activate()
    Keys.onReturnPressed: control.activate()
    Keys.onEnterPressed: control.activate()
}
