pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// The stored statement as a read-only table: column headings from its first row, one table row
// per transaction. The table scrolls down and sideways with its own scroll bars and the keys; one
// item draws the cells in view, so a long statement opens at once. The route takes no argument:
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
        id: viewRows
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
        visible: statement.empty || (viewRows.shownRows === 0 && filter.text !== "")
        text: statement.empty ? qsTr("This statement has no rows.") : qsTr("No row holds this text.")
        color: Theme.current.onSurfaceVariant
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The headings scroll sideways with the table; only those of the columns in view exist. They
    // are built from the table's columns, not from the sorted rows, so sorting or filtering keeps
    // these buttons (and the keyboard focus on them).
    Flickable {
        id: headings
        anchors.left: table.left
        anchors.right: table.right
        anchors.top: filter.bottom
        anchors.topMargin: 4
        height: cells.headingHeight
        visible: !statement.empty
        interactive: false
        contentWidth: cells.contentWidth
        contentX: table.contentX
        clip: true
        Accessible.role: Accessible.Row
        Accessible.name: qsTr("Column headings")

        Repeater {
            model: cells.shownColumnCount
            delegate: StatementHeading {
                id: columnHeading
                required property int index
                column: cells.firstShownColumn + columnHeading.index
                label: cells.headings[columnHeading.column] ?? ""
                view: viewRows
                x: cells.columnLefts[columnHeading.column] ?? 0
                width: cells.columnWidths[columnHeading.column] ?? 0
                height: headings.height
            }
        }
    }

    Flickable {
        id: table
        objectName: "statementTable"
        anchors.top: headings.bottom
        anchors.bottom: footerText.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        visible: !statement.empty
        clip: true
        focus: true
        contentWidth: cells.contentWidth
        contentHeight: cells.contentHeight
        boundsBehavior: Flickable.StopAtBounds
        // Fewer rows after filtering: the view moves back onto them.
        onContentHeightChanged: table.returnToBounds()
        // Arrows, Page Up/Down, Home and End; Left and Right move sideways.
        Keys.onPressed: event => event.accepted = ScrollKeys.scroll(table, event.key, event.modifiers)

        // Drawn where the table is in view; only the cells in view are laid out.
        StatementTableItem {
            id: cells
            objectName: "statementCells"
            x: table.contentX
            y: table.contentY
            width: table.width
            height: table.height
            viewX: table.contentX
            viewY: table.contentY
            rows: viewRows
            font: Theme.current.bodyMedium
            headingFont.family: Theme.current.bodyMedium.family
            headingFont.pixelSize: Theme.current.bodyMedium.pixelSize
            headingFont.weight: Font.Bold
            color: Theme.current.onSurface
            columnSpacing: 20
            Accessible.role: Accessible.Table
            Accessible.name: qsTr("Statement")
        }

        ScrollBar.horizontal: ScrollBar {
            id: horizontalBar
            // Always shown while the table is wider than the view, so the hidden columns are not missed.
            policy: table.width > 0 && cells.contentWidth > table.width + 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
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
        text: viewRows.footerText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.current.bodyMedium
        color: Theme.current.onSurfaceVariant
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
