pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// What the theme's buttons share: Material 3 geometry (40 high inside a 48 touch target), the
// label style, optional icons (Material Icons names) before or after the label, and the
// accessible name. QvFilledButton and QvOutlinedButton add their backgrounds.
Button {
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

    Accessible.name: text
    // Assistive technology's Press and the keyboard's Enter act like a click.
    Accessible.onPressAction: control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: QvButtonContent {
        text: control.text
        font: control.font
        color: control.shownContentColor
        leadingIcon: control.leadingIcon
        trailingIcon: control.trailingIcon
        spacing: control.iconSpacing
    }
}
