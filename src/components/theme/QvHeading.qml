pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// A heading: the text is a Label, and screen readers announce it as a heading, so they can jump
// between the headings of a screen. Qt reads every text item as plain text whatever role it
// declares, so the role sits on this item and the label itself is left out of the accessibility
// tree.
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
    Accessible.role: Accessible.Heading
    Accessible.name: label.text

    Label {
        id: label
        anchors.fill: parent
        color: Theme.current.onSurface
        Accessible.ignored: true
    }
}
