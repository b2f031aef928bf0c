pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// One entry of the home shell's navigation bar: an outlined icon when not selected; the filled
// icon and the title in a pill tinted with the primary colour when selected. Every entry is always
// as wide as it is when selected, so no entry moves when the selection changes; an unselected one
// names itself in a tool tip. A tab button, so screen readers announce a page tab (a role declared
// on a plain button gives way to the button's own while a screen reader runs); the shell decides
// what is selected, so it does not check itself.
TabButton {
    id: root
    required property string iconName
    required property string activeIconName
    required property string title
    required property bool selected
    signal activated()

    readonly property int iconSize: 22
    readonly property int gap: 8

    implicitHeight: 40
    // The selected look's width, whether selected or not.
    implicitWidth: iconSize + gap + titleMetrics.advanceWidth + 32
    focusPolicy: Qt.StrongFocus
    checkable: false
    hoverEnabled: true
    Accessible.name: title
    Accessible.selected: selected
    onClicked: root.activated()
    Accessible.onPressAction: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onSpacePressed: root.activated()

    // Below the entry: the bar is at the top of the window, and a tip over the entry would take
    // the pointer's hover from it.
    QvToolTip {
        x: (root.width - width) / 2
        y: root.height + 8
        visible: !root.selected && (root.hovered || root.visualFocus)
        text: root.title
        delay: 500
    }

    TextMetrics {
        id: titleMetrics
        font.family: root.font.family
        font.pixelSize: root.font.pixelSize
        font.letterSpacing: root.font.letterSpacing
        font.weight: Font.DemiBold
        text: root.title
    }

    background: Rectangle {
        radius: height / 2
        color: Qt.alpha(Theme.current.primary, root.selected ? 0.18 : (root.hovered ? 0.06 : 0))
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.current.primary
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: root.gap
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.selected ? root.activeIconName : root.iconName
                size: root.iconSize
                color: root.selected ? Theme.current.primary : Theme.current.onSurfaceVariant
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                visible: root.selected
                color: Theme.current.primary
                font: titleMetrics.font
                Accessible.ignored: true
            }
        }
    }
}
