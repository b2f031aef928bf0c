pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// The stored statement as a read-only table: column headings from its first row, one table row
// per transaction. The table scrolls down with the page and sideways with its own scroll bar;
// only the cells in view exist, so a long statement opens at once. The route takes no argument:
// the page reads the statement from the profile holder.
//
// The rows first show in the file's order; a heading sorts by its column, the field above the
// table keeps the rows holding its text, and the footer counts the rows shown and sums each
// numeric column over them.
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
    StatementViewModel {
        id: rows
        source: statement
        filterText: filter.text
    }

    QvTextField {
        id: filter
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.topMargin: 8
        width: Math.min(parent.width - 32, Theme.current.inputMaxWidth)
        visible: !statement.empty
        placeholderText: qsTr("Filter rows")
    }
    // Why the table is empty: the statement has no rows, or none holds the filter text.
    Label {
        anchors.centerIn: parent
        visible: statement.empty || (rows.shownRows === 0 && filter.text !== "")
        text: statement.empty ? qsTr("This statement has no rows.") : qsTr("No row holds this text.")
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
        anchors.top: filter.bottom
        anchors.topMargin: 4
        visible: !statement.empty
        // The headings come from the table itself, not from the sorted rows, so sorting or filtering
        // keeps these buttons (and the keyboard focus on them).
        model: statement
        syncView: table
        // The heading buttons take their own keys (Return sorts); the header moves no current cell.
        keyNavigationEnabled: false
        clip: true
        Accessible.role: Accessible.Row
        Accessible.name: qsTr("Column headings")
        delegate: StatementHeading {
            view: rows
        }
    }

    TableView {
        id: table
        objectName: "statementTable"
        anchors.top: headings.bottom
        anchors.bottom: footerText.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        visible: !statement.empty
        model: rows
        clip: true
        focus: true
        columnSpacing: 20
        boundsBehavior: Flickable.StopAtBounds
        // A column is as wide as its widest cell or its heading and sort arrow, whichever rows are
        // in view; an empty column keeps a sliver so it is not taken for a hidden one.
        columnWidthProvider: function(column) {
            return Math.max(cellMetrics.advanceWidth(statement.widestText(column)),
                            headingMetrics.advanceWidth(statement.headerText(column)) + 20, 8) + 2
        }
        Accessible.role: Accessible.Table
        Accessible.name: qsTr("Statement")
        // Arrows, Page Up/Down, Home and End; Left and Right move sideways.
        Keys.onPressed: event => event.accepted = ScrollKeys.scroll(table, event.key, event.modifiers)

        delegate: StatementCell {
            font: cellMetrics.font
        }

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

    Label {
        id: footerText
        objectName: "statementFooter"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 8
        visible: !statement.empty
        height: visible ? implicitHeight : 0
        text: rows.footerText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.current.bodyMedium
        color: Theme.current.onSurfaceVariant
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
