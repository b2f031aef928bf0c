pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// What a statement should look like: three column heads and one row, in a thin rounded border.
Rectangle {
    id: root

    implicitWidth: grid.implicitWidth + 16
    implicitHeight: grid.implicitHeight + 12
    radius: Theme.current.cardRadius
    color: "transparent"
    border.width: Theme.current.cardOutlineWidth
    border.color: Theme.current.cardOutlineColor
    Accessible.role: Accessible.Table
    Accessible.name: qsTr("Sample statement: Date, Description, Amount; 12/24/2024, Amazon, 42")

    GridLayout {
        id: grid
        anchors.centerIn: parent
        columns: 3
        columnSpacing: 16
        rowSpacing: 4

        Repeater {
            model: [qsTr("Date"), qsTr("Description"), qsTr("Amount")]
            delegate: Label {
                required property string modelData
                text: modelData
                font: Theme.current.labelMedium
                color: Theme.current.onSurface
                Accessible.ignored: true
            }
        }
        Repeater {
            model: ["12/24/2024", "Amazon", "42"]
            delegate: QvSmallText {
                required property string modelData
                text: modelData
                Accessible.ignored: true
            }
        }
    }
}
