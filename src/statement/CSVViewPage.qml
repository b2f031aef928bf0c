pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// The stored statement as a read-only table: column headings from its first row, one table row
// per transaction. The table scrolls down with the page and sideways with its own scroll bar;
// only the cells in view exist, so a long statement opens at once. The route takes no argument:
// the page reads the statement from the profile holder.
Page {
    id: root

    objectName: "CSVViewPage"
    title: qsTr("Statement")
    Accessible.name: title
    header: QvPageHeader {
        title: root.title
    }

    CsvTableModel {
        id: statement
        profile: Profile
    }

    Label {
        anchors.centerIn: parent
        visible: statement.empty
        text: qsTr("This statement has no rows.")
        color: Theme.current.onSurfaceVariant
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    FontMetrics {
        id: cellMetrics
        font.family: Theme.current.bodyMedium.family
        font.pixelSize: Theme.current.bodyMedium.pixelSize
    }
    FontMetrics {
        id: headingMetrics
        font.family: Theme.current.bodyMedium.family
        font.pixelSize: Theme.current.bodyMedium.pixelSize
        font.weight: Font.Bold
    }

    HorizontalHeaderView {
        id: headings
        anchors.left: table.left
        anchors.right: table.right
        anchors.top: parent.top
        visible: !statement.empty
        syncView: table
        clip: true
        Accessible.role: Accessible.Row
        Accessible.name: qsTr("Column headings")
        delegate: StatementCell {
            heading: true
        }
    }

    TableView {
        id: table
        objectName: "statementTable"
        anchors.top: headings.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        visible: !statement.empty
        model: statement
        clip: true
        focus: true
        columnSpacing: 20
        boundsBehavior: Flickable.StopAtBounds
        // A column is as wide as its widest cell or its heading, whichever rows are in view; an
        // empty column keeps a sliver so it is not taken for a hidden one.
        columnWidthProvider: function(column) {
            return Math.max(cellMetrics.advanceWidth(statement.widestText(column)),
                            headingMetrics.advanceWidth(statement.headerText(column)), 8) + 2
        }
        Accessible.role: Accessible.Table
        Accessible.name: qsTr("Statement")
        // Arrows, Page Up/Down, Home and End; Left and Right move sideways.
        Keys.onPressed: event => event.accepted = ScrollKeys.scroll(table, event.key, event.modifiers)

        delegate: StatementCell {}

        ScrollBar.horizontal: ScrollBar {
            id: horizontalBar
            policy: ScrollBar.AlwaysOn
            Accessible.name: qsTr("Scroll sideways")
        }
        ScrollBar.vertical: ScrollBar {
            id: verticalBar
            Accessible.name: qsTr("Scroll down")
        }
    }
}
