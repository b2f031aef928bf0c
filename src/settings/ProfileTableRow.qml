pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// One row of the profile table: the label in bold on the left half, the value on the right
// half, each with a 10-unit margin. A row may hold a control instead of the value text.
Item {
    id: row

    required property string label
    required property string value
    // Shown in place of the value text.
    default property alias valueContent: valueCell.data

    implicitHeight: Math.max(labelText.implicitHeight, valueCell.implicitHeight) + 20

    Label {
        id: labelText
        x: 10
        y: 10
        width: row.width / 2 - 20
        text: row.label
        textFormat: Text.PlainText
        font.family: Theme.current.bodyMedium.family
        font.pixelSize: Theme.current.bodyMedium.pixelSize
        font.weight: 700
        color: Theme.current.onSurface
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Item {
        id: valueCell
        x: row.width / 2 + 10
        y: 10
        width: row.width / 2 - 20
        implicitHeight: Math.max(valueText.implicitHeight, childrenRect.height)

        Label {
            id: valueText
            width: parent.width
            visible: row.value !== ""
            text: row.value
            textFormat: Text.PlainText
            font: Theme.current.bodyMedium
            color: Theme.current.onSurface
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
