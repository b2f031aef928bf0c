pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// The bold heading a question section starts with.
Label {
    font.pixelSize: 24
    font.bold: true
    color: Theme.current.onSurface
    wrapMode: Text.Wrap
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
