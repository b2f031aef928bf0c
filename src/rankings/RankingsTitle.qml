import QtQuick
import QtQuick.Controls
import Quorvane

// The "Rankings" heading at the top of the page's content; it scrolls away with it.
QvHeading {
    text: qsTr("Rankings")
    font.family: Theme.current.headlineSmall.family
    font.pixelSize: 24
    font.bold: true
    topPadding: 16
}
