pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The preview of the kept columns: a table with column heads that scrolls sideways with its own
// scrollbar.
QvCard {
    id: root

    required property CsvTableModel preview

    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Preview (showing first 10 rows)")

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Label {
            text: qsTr("Preview (showing first 10 rows)")
            font: Theme.current.titleMedium
            color: Theme.current.onSurface
            Accessible.ignored: true
        }
        HorizontalHeaderView {
            id: heads
            Layout.fillWidth: true
            syncView: table
            clip: true
            Accessible.name: qsTr("Columns")
            // The style's own heading reads its text as rich text; a statement's headers are shown
            // as written.
            delegate: Label {
                required property string display
                padding: 6
                text: display
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                font: Theme.current.bodySmall
                color: Theme.current.onSurface
            }
        }
        TableView {
            id: table
            Layout.fillWidth: true
            Layout.preferredHeight: contentHeight + 12
            model: root.preview
            clip: true
            columnSpacing: 1
            rowSpacing: 1
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            columnWidthProvider: () => 140
            Accessible.role: Accessible.Table
            Accessible.name: qsTr("Preview")
            ScrollBar.horizontal: ScrollBar {
                policy: table.width > 0 && table.contentWidth > table.width + 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                Accessible.name: qsTr("Scroll the preview sideways")
            }
            delegate: Label {
                required property string display
                padding: 6
                text: display
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.current.bodySmall
                color: Theme.current.onSurface
            }
        }
    }
}
