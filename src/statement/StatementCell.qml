pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// One cell of the statement table: the cell's text form on one line. A single item, since a
// screen of the table holds many of them.
Text {
    id: cell

    required property string display
    // Numbers line up at the end of their column.
    property bool alignEnd: false

    text: cell.display
    font.family: Theme.current.bodyMedium.family
    font.pixelSize: Theme.current.bodyMedium.pixelSize
    color: Theme.current.onSurface
    textFormat: Text.PlainText
    horizontalAlignment: cell.alignEnd ? Text.AlignRight : Text.AlignLeft
    verticalAlignment: Text.AlignVCenter
    topPadding: 14
    bottomPadding: 14
    Accessible.role: Accessible.Cell
    Accessible.name: cell.display
}
