pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// The bold heading a question section starts with.
QvHeading {
    font.pixelSize: 24
    font.bold: true
    wrapMode: Text.Wrap
}
