pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// A strip of category chips, 40 high, that scrolls sideways: dragged with any pointer, or with
// the wheel either way (a plain wheel, Shift+wheel or a sideways swipe). An edge fades out where
// more chips lie beyond it. It shows the selection it is given and keeps that chip (and the one
// the arrow keys reach) in view; choosing a chip only reports its key. Arrow keys move between
// chips, Enter or Space chooses.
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

    // Moves the strip by `pixels` (positive: towards the start); false when it cannot move.
    function scrollBy(pixels: real): bool {
        const first = strip.originX
        const last = strip.originX + Math.max(0, strip.contentWidth - strip.width)
        const next = Math.max(first, Math.min(last, strip.contentX - pixels))
        if (next === strip.contentX)
            return false
        strip.contentX = next
        return true
    }

    onCurrentIndexChanged: if (strip.currentIndex >= 0) strip.positionViewAtIndex(strip.currentIndex, ListView.Contain)
    onWidthChanged: if (strip.currentIndex >= 0) strip.positionViewAtIndex(strip.currentIndex, ListView.Contain)
    onCountChanged: if (strip.currentIndex >= 0) strip.positionViewAtIndex(strip.currentIndex, ListView.Contain)

    // The wheel turns the strip; a wheel that cannot move it goes on to the page around it.
    MouseArea {
        parent: strip
        anchors.fill: parent
        z: 1
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const d = Math.abs(wheel.angleDelta.x) > Math.abs(wheel.angleDelta.y) ? wheel.angleDelta.x : wheel.angleDelta.y
            wheel.accepted = d !== 0 && strip.scrollBy(d)
        }
    }
    Rectangle {
        parent: strip
        z: 1
        width: 32
        height: strip.height
        visible: !strip.atXBeginning
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.current.background }
            GradientStop { position: 1; color: Qt.alpha(Theme.current.background, 0) }
        }
    }
    Rectangle {
        parent: strip
        z: 1
        x: strip.width - width
        width: 32
        height: strip.height
        visible: !strip.atXEnd
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.alpha(Theme.current.background, 0) }
            GradientStop { position: 1; color: Theme.current.background }
        }
    }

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
                color: chip.selected ? Theme.current.onPrimaryContainer : Theme.current.smallBodyTextColor
                Accessible.ignored: true
            }
        }
    }
}
