pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// A plain card of one offer in the strip: its name.
QvCard {
    id: root
    required property int index
    required property var offer
    required property string offerId
    property string title: ""

    Accessible.role: Accessible.Button
    Accessible.name: title

    Label {
        anchors.fill: parent
        anchors.margins: 8
        text: root.title
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font: Theme.current.titleMedium
    }
}
