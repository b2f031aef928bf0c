pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// Money in and money out per month as pairs of bars, oldest month first; the list scrolls sideways
// when the months do not fit. Each month is one list entry whose accessible name gives its figures;
// arrow keys move between months.
ListView {
    id: chart

    // Height of the tallest bar.
    property real barArea: 160

    orientation: ListView.Horizontal
    implicitWidth: chart.contentWidth
    implicitHeight: chart.barArea + 48
    spacing: 12
    clip: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Money in and out per month")
    ScrollBar.horizontal: ScrollBar {
        Accessible.name: qsTr("Scroll the months")
    }

    delegate: Item {
        id: month
        required property int index
        required property string label
        required property real inShare
        required property real outShare
        required property string summary

        width: 64
        height: chart.height
        Accessible.role: Accessible.ListItem
        Accessible.name: month.summary
        Accessible.selected: month.ListView.isCurrentItem

        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: 4
            color: "transparent"
            border.width: Theme.current.focusRingWidth
            border.color: Theme.current.focusRingColor
            visible: chart.activeFocus && month.ListView.isCurrentItem
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            height: chart.barArea
            spacing: 4
            Rectangle {
                anchors.bottom: parent.bottom
                width: 22
                height: Math.max(1, month.inShare * chart.barArea)
                color: Theme.current.primary
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: 22
                height: Math.max(1, month.outShare * chart.barArea)
                color: Theme.current.error
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: chart.barArea + 6
            text: month.label
            textFormat: Text.PlainText
            font: Theme.current.bodySmall
            color: Theme.current.onSurface
            Accessible.ignored: true
        }
    }
}
