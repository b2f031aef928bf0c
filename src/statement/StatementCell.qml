pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// One cell of the statement table, or one column heading: the cell's text form on one line.
Item {
    id: cell

    required property string display
    // Column headings are bold.
    property bool heading: false
    // Numbers line up at the end of their column.
    property bool alignEnd: false

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.role: heading ? Accessible.ColumnHeader : Accessible.Cell
    Accessible.name: display

    Text {
        id: label
        anchors.fill: parent
        text: cell.display
        font.family: Theme.current.bodyMedium.family
        font.pixelSize: Theme.current.bodyMedium.pixelSize
        font.weight: cell.heading ? Font.Bold : Font.Normal
        color: Theme.current.onSurface
        textFormat: Text.PlainText
        horizontalAlignment: cell.alignEnd ? Text.AlignRight : Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        topPadding: 14
        bottomPadding: 14
        Accessible.ignored: true
    }
}
