pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// A button of the theme: Material 3 geometry (40 high inside a 48 touch target), the label style,
// optional icons (Material Icons names) before or after the label. On its own it is a text
// button (no fill, no outline); QvFilledButton and QvOutlinedButton give it their backgrounds.
// Pressing it in any way is one `clicked()` (QvPressable).
QvPressable {
    id: control

    property string leadingIcon: ""
    property string trailingIcon: ""
    property real iconSpacing: 8
    // Colour of the label and icons while enabled.
    property color contentColor: Theme.current.primary

    readonly property color shownContentColor: enabled ? contentColor : Theme.current.disabledContentColor

    font: Theme.current.labelLarge
    topInset: (Theme.current.touchTargetSize - Theme.current.buttonHeight) / 2
    bottomInset: topInset
    leftInset: 0
    rightInset: 0
    leftPadding: Theme.current.buttonPaddingHorizontal
    rightPadding: Theme.current.buttonPaddingHorizontal

    contentItem: QvButtonContent {
        text: control.text
        font: control.font
        color: control.shownContentColor
        leadingIcon: control.leadingIcon
        trailingIcon: control.trailingIcon
        spacing: control.iconSpacing
    }

    background: Item {
        implicitWidth: 64
        implicitHeight: Theme.current.buttonHeight

        QvStateLayer {
            control: control
            contentColor: control.contentColor
            radius: Theme.current.filledButtonRadius
        }
    }
}
