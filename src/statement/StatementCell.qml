pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// One cell of the statement table: the cell's text form on one line, in the font the table's
// columns are measured with (the table sets `font`). A single item with few bindings, since a
// screen of the table holds many of them.
Text {
    id: cell

    required property string display
    // Numbers line up at the end of their column.
    required property bool numeric

    text: cell.display
    color: Theme.current.onSurface
    textFormat: Text.PlainText
    horizontalAlignment: cell.numeric ? Text.AlignRight : Text.AlignLeft
    verticalAlignment: Text.AlignVCenter
    topPadding: 14
    bottomPadding: 14
    Accessible.role: Accessible.Cell
    Accessible.name: cell.display
}
