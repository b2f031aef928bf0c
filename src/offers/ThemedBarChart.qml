pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// A bar chart without grid, border or axes. Hovering or pressing a bar, or moving to it with the
// arrow keys while the chart has focus, shows its tooltip in a bubble kept inside the chart.
// Heights and colours move to new values over 150 ms.
Item {
    id: chart

    // The laid-out bars (BarChartModel sized to this item).
    required property BarChartModel bars
    // Bar whose tooltip shows; -1 for none.
    property int currentIndex: -1

    activeFocusOnTab: true
    // A screen reader meets the chart as a list of its bars, each named by its tooltip.
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Offer chart")
    Keys.onLeftPressed: chart.currentIndex = chart.bars.step(chart.currentIndex, -1)
    Keys.onRightPressed: chart.currentIndex = chart.bars.step(chart.currentIndex, 1)

    Repeater {
        model: chart.bars
        delegate: Item {
            id: group
            required property int index
            required property real barY
            required property real barHeight
            required property color barColor
            required property string tooltip
            required property bool placeholder

            // The row is placed as a whole; a bar's place follows from its index.
            x: chart.bars.rowLeft + group.index * chart.bars.barStep
            width: chart.bars.shownBarWidth
            height: chart.height
            // Pressing a bar (as a screen reader does) shows its tooltip, like a touch.
            Accessible.role: Accessible.ListItem
            Accessible.name: group.tooltip
            Accessible.ignored: group.placeholder
            Accessible.onPressAction: chart.currentIndex = group.index

            Rectangle {
                width: group.width
                y: group.barY
                height: group.barHeight
                color: group.barColor
                Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.Linear } }
                Behavior on height { NumberAnimation { duration: 150; easing.type: Easing.Linear } }
                Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Linear } }
            }
            MouseArea {
                anchors.fill: parent
                anchors.leftMargin: -4
                anchors.rightMargin: -4
                enabled: !group.placeholder
                hoverEnabled: true
                onEntered: chart.currentIndex = group.index
                onPressed: chart.currentIndex = group.index
                onExited: chart.currentIndex = chart.bars.afterLeaving(chart.currentIndex, group.index)
            }
        }
    }

    Rectangle {
        id: bubble
        readonly property point place: chart.bars.tooltipPosition(chart.currentIndex, width, height)
        visible: tip.text !== ""
        x: place.x
        y: place.y
        width: tip.width + 8
        height: tip.height + 8
        radius: 4
        color: Theme.current.surfaceVariant
        Accessible.role: Accessible.ToolTip
        Accessible.name: tip.text

        Text {
            id: tip
            x: 4
            y: 4
            width: Math.min(implicitWidth, 120)
            text: chart.bars.tooltipAt(chart.currentIndex)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.current.bodySmall.family
            font.pixelSize: Theme.current.bodySmall.pixelSize
            font.weight: Font.Bold
            color: Theme.current.onSurfaceVariant
            Accessible.ignored: true
        }
    }
}
