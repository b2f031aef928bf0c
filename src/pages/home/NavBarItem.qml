pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One entry of the home shell's navigation bar: an outlined icon when not selected; the filled
// icon and the title in a pill tinted with the primary colour when selected.
AbstractButton {
    id: root
    required property string iconName
    required property string activeIconName
    required property string title
    required property bool selected
    signal activated()

    implicitHeight: 40
    implicitWidth: row.implicitWidth + 32
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selected: selected
    onClicked: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onSpacePressed: root.activated()

    background: Rectangle {
        radius: height / 2
        color: Qt.alpha(root.Material.primary, root.selected ? 0.18 : (root.hovered ? 0.06 : 0))
        border.width: root.visualFocus ? 2 : 0
        border.color: root.Material.primary
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }

    contentItem: Item {
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Label {
                text: root.selected ? root.activeIconName : root.iconName
                font.family: "Material Icons"
                font.pixelSize: 22
                color: root.selected ? root.Material.primary : root.Material.foreground
                Accessible.ignored: true
            }
            Label {
                text: root.title
                visible: root.selected
                color: root.Material.primary
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
        }
    }
    Behavior on implicitWidth { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
}
