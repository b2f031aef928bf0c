pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// A strip of category chips, 40 high, that scrolls sideways (dragged with any pointer or the
// wheel). It shows the selection it is given; choosing a chip only reports its key. Arrow keys
// move between chips, Enter or Space chooses.
ListView {
    id: strip

    // Rows with key, label, iconText and selected (CategoryChipModel).
    required property CategoryChipModel chips
    // Index of the selected chip, where keyboard navigation starts.
    required property int selectedIndex
    signal chosen(string key)

    implicitHeight: 40
    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    // Every chip is made at once (a list has at most 14), so each is there for keyboard and
    // screen-reader users even while scrolled out of view.
    cacheBuffer: 100000
    boundsBehavior: Flickable.StopAtBounds
    keyNavigationEnabled: true
    activeFocusOnTab: true
    highlightFollowsCurrentItem: false
    model: strip.chips
    currentIndex: strip.selectedIndex
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Categories")

    Keys.onReturnPressed: strip.chosen(strip.chips.keyAt(strip.currentIndex))
    Keys.onEnterPressed: strip.chosen(strip.chips.keyAt(strip.currentIndex))
    Keys.onSpacePressed: strip.chosen(strip.chips.keyAt(strip.currentIndex))

    delegate: QvPressable {
        id: chip
        required property int index
        required property string key
        required property string label
        required property string iconText
        required property bool selected

        height: 40
        leftPadding: 12
        rightPadding: 12
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.Button
        Accessible.name: chip.label
        Accessible.checkable: true
        Accessible.checked: chip.selected
        onClicked: strip.chosen(chip.key)

        background: Rectangle {
            radius: 8
            color: chip.selected ? Theme.current.primaryContainer : Theme.current.surface
            border.width: 1
            border.color: Qt.alpha(Theme.current.outlineVariant, 0.1)
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Theme.current.onSurface
                opacity: chip.pressed ? Theme.current.pressedOpacity : chip.hovered ? Theme.current.hoverOpacity : 0
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: -Theme.current.focusRingWidth
                radius: 8 + Theme.current.focusRingWidth
                color: "transparent"
                border.width: Theme.current.focusRingWidth
                border.color: Theme.current.focusRingColor
                visible: strip.activeFocus && strip.currentIndex === chip.index
            }
        }
        contentItem: Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.iconText
                font.family: Fonts.iconFamily
                font.pixelSize: 18
                color: chip.selected ? Theme.current.onPrimaryContainer : Theme.current.onSurfaceVariant
                Accessible.ignored: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                font.family: Theme.current.bodySmall.family
                font.pixelSize: Theme.current.bodySmall.pixelSize
                font.weight: Font.Black
                color: Theme.current.smallBodyTextColor
                Accessible.ignored: true
            }
        }
    }
}
