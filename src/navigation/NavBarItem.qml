pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// One entry of the home shell's navigation bar: an outlined icon when not selected; the filled
// icon and the title in a pill tinted with the primary colour when selected. A tab button, so screen
// readers announce a page tab (a role declared on a plain button gives way to the button's own while
// a screen reader runs); the shell decides what is selected, so it does not check itself.
TabButton {
    id: root
    required property string iconName
    required property string activeIconName
    required property string title
    required property bool selected
    signal activated()

    implicitHeight: 40
    implicitWidth: implicitContentWidth + 32
    focusPolicy: Qt.StrongFocus
    checkable: false
    Accessible.name: title
    Accessible.selected: selected
    onClicked: root.activated()
    Accessible.onPressAction: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onSpacePressed: root.activated()

    background: Rectangle {
        radius: height / 2
        color: Qt.alpha(Theme.current.primary, root.selected ? 0.18 : (root.hovered ? 0.06 : 0))
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.current.primary
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }

    contentItem: RowLayout {
        spacing: 8
        MaterialIcon {
            Layout.alignment: Qt.AlignCenter
            name: root.selected ? root.activeIconName : root.iconName
            size: 22
            color: root.selected ? Theme.current.primary : Theme.current.onSurfaceVariant
        }
        Label {
            Layout.alignment: Qt.AlignCenter
            text: root.title
            visible: root.selected
            color: Theme.current.primary
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
    }
    Behavior on implicitWidth { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
}
