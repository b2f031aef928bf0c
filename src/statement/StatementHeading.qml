pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// A column heading of the statement viewer: a button that sorts the rows by its column (first
// ascending, then descending, then back to the file's order). An arrow shows the direction; a
// screen reader hears it in the heading's name ("Amount, sorted ascending").
QvPressable {
    id: heading

    // The column's place and its heading text (a button's own `display` property is final).
    required property int column
    required property string label
    required property StatementViewModel view
    readonly property bool sorted: heading.view.sortColumn === heading.column
    readonly property bool numeric: heading.view.numericColumns[heading.column] ?? false

    text: heading.label
    Accessible.role: Accessible.Button
    Accessible.name: heading.view.headingNames[heading.column] ?? heading.text
    topPadding: 14
    bottomPadding: 14
    onClicked: heading.view.sortBy(heading.column)

    // Built at once rather than deferred: the width is measured on the label and the arrow.
    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitWidth: label.implicitWidth + arrowSpace.width + 4
        implicitHeight: label.implicitHeight

        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: heading.numeric ? parent.width - width : 0
            layoutDirection: heading.numeric ? Qt.RightToLeft : Qt.LeftToRight
            spacing: 4

            Text {
                id: label
                text: heading.label
                textFormat: Text.PlainText
                font.family: Theme.current.bodyMedium.family
                font.pixelSize: Theme.current.bodyMedium.pixelSize
                font.weight: Font.Bold
                color: Theme.current.onSurface
                Accessible.ignored: true
            }
            // Every heading keeps the arrow's room, so sorting moves no column; only the sorted
            // heading has an arrow to draw.
            Item {
                id: arrowSpace
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16

                MaterialIcon {
                    visible: heading.sorted
                    name: heading.view.sortAscending ? "arrow_upward" : "arrow_downward"
                    size: 16
                    color: Theme.current.primary
                }
            }
        }
    }
    background: Item {
        QvStateLayer {
            control: heading
            contentColor: Theme.current.onSurface
            radius: 4
        }
    }
}
