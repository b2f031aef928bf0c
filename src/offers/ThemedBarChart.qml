pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// A bar chart without grid, border or axes. Hovering or pressing a bar, or moving to it with the
// arrow keys while the chart has focus, shows its tooltip in a bubble kept inside the chart.
// Heights and colours move to new values over 150 ms.
BarChartItem {
    id: chart

    activeFocusOnTab: true
    // A screen reader meets the chart as a list of its bars, each named by its tooltip.
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Offer chart")
    Keys.onLeftPressed: chart.currentIndex = chart.bars.step(chart.currentIndex, -1)
    Keys.onRightPressed: chart.currentIndex = chart.bars.step(chart.currentIndex, 1)
    // Pressing a bar (as a screen reader does) shows its tooltip, like a touch.
    onBarPressed: index => chart.currentIndex = index

    // The pointer shows the tooltip of the bar it is over (4 points either side count).
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        // Bar under the pointer; -1 for none.
        property int hovered: -1
        function follow(x: real) {
            const next = chart.bars.indexAt(x, 4);
            if (next === hovered)
                return;
            if (hovered >= 0)
                chart.currentIndex = chart.bars.afterLeaving(chart.currentIndex, hovered);
            hovered = next;
            if (next >= 0)
                chart.currentIndex = next;
        }
        onPositionChanged: mouse => follow(mouse.x)
        onPressed: mouse => follow(mouse.x)
        onExited: follow(-1e9)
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
