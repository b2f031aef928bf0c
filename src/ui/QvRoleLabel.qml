pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// A Label that screen readers meet with the role the user of this item declares (a heading, an
// alert): Qt reads every text item as plain text whatever role it declares, so the role sits on
// this item, named by the text, and the label itself is left out of the accessibility tree.
//     QvRoleLabel { Accessible.role: Accessible.AlertMessage; text: … }
Item {
    id: root
    property alias text: label.text
    property alias font: label.font
    property alias color: label.color
    property alias elide: label.elide
    property alias wrapMode: label.wrapMode
    property alias horizontalAlignment: label.horizontalAlignment
    property alias topPadding: label.topPadding

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.name: label.text

    Label {
        id: label
        anchors.fill: parent
        textFormat: Text.PlainText
        color: Theme.current.onSurface
        Accessible.ignored: true
    }
}
