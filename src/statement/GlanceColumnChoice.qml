pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// One column choice of the month at a glance: its label above a drop-down of the statement's
// columns. The drop-down's accessible name is the label.
ColumnLayout {
    id: choice

    required property string label
    // The entries: column headings (and, for money out, "None" first).
    property alias choices: box.model
    property alias currentIndex: box.currentIndex
    signal chosen(int index)

    spacing: 4

    Label {
        text: choice.label
        font: Theme.current.labelMedium
        color: Theme.current.onSurfaceVariant
        Accessible.ignored: true
    }
    ComboBox {
        id: box
        Layout.preferredWidth: 200
        Accessible.role: Accessible.ComboBox
        Accessible.name: choice.label
        onActivated: index => choice.chosen(index)
        delegate: ItemDelegate {
            id: entry
            required property string modelData
            required property int index
            width: box.width
            text: entry.modelData
            highlighted: box.highlightedIndex === entry.index
            Accessible.name: entry.text
            Accessible.selected: entry.highlighted
            Accessible.onPressAction: entry.clicked() // chooses it, as a click does
        }
    }
}
