pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// The asset/liability choice: two joined segments, the stored one shown selected (none when nothing is
// stored). Choosing reports the segment's number: 0 asset, 1 liability.
Row {
    id: root

    // The selected segment, -1 for none.
    required property int category
    signal chosen(int category)

    component Segment: QvPressable {
        id: segment
        required property int number
        property string accessibleText
        readonly property bool selected: root.category === segment.number

        implicitWidth: 150
        implicitHeight: Math.max(Theme.current.touchTargetSize, segment.implicitContentHeight + 16)
        Accessible.role: Accessible.RadioButton
        Accessible.name: segment.accessibleText
        Accessible.checkable: true
        Accessible.checked: segment.selected
        onClicked: root.chosen(segment.number)

        background: Rectangle {
            radius: Theme.current.filledButtonRadius
            color: segment.selected ? Theme.current.secondaryContainer : "transparent"
            border.width: 1
            border.color: Theme.current.outline

            QvStateLayer {
                control: segment
                contentColor: Theme.current.onSurface
                radius: Theme.current.filledButtonRadius
            }
        }
        contentItem: Text {
            text: segment.text
            font: Theme.current.labelMedium
            lineHeight: 0.9
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: segment.selected ? Theme.current.onSecondaryContainer : Theme.current.onSurface
        }
    }

    Segment {
        number: 0
        focus: true
        text: qsTr("Asset\n(e.g. bank)")
        accessibleText: qsTr("Asset (e.g. bank)")
    }
    Segment {
        number: 1
        text: qsTr("Liability\n(e.g. credit card)")
        accessibleText: qsTr("Liability (e.g. credit card)")
    }
}
