pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// A button's label with optional Material icons before and after it, centred.
Item {
    id: content

    required property string text
    required property font font
    required property color color
    property string leadingIcon: ""
    property string trailingIcon: ""
    property real spacing: 8
    // Icon edge length next to a label.
    property real iconSize: 18

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: content.spacing

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: content.leadingIcon !== ""
            name: content.leadingIcon
            size: content.iconSize
            color: content.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: content.text
            font: content.font
            color: content.color
            elide: Text.ElideRight
        }
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: content.trailingIcon !== ""
            name: content.trailingIcon
            size: content.iconSize
            color: content.color
        }
    }
}
