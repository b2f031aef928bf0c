pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvane

// One of the largest money-out descriptions: its text, a bar as long as its share of the largest,
// and the amount. A screen reader hears the description and the amount.
Item {
    id: row

    required property string label
    required property string outText
    required property real outShare
    required property string summary

    implicitHeight: layout.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: row.summary

    RowLayout {
        id: layout
        width: row.width
        spacing: 12

        Text {
            Layout.preferredWidth: Math.max(120, row.width * 0.4)
            text: row.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.current.bodyMedium
            color: Theme.current.onSurface
            Accessible.ignored: true
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: 12
            Rectangle {
                width: Math.max(1, parent.width * row.outShare)
                height: parent.height
                radius: 2
                color: Theme.current.error
            }
        }
        Text {
            text: row.outText
            textFormat: Text.PlainText
            font: Theme.current.bodyMedium
            color: Theme.current.onSurface
            horizontalAlignment: Text.AlignRight
            Accessible.ignored: true
        }
    }
}
