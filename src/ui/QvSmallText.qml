pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// Small body text of the theme: body-small size in the on-surface colour at 60 %, shown as written
// (never as rich text).
Label {
    textFormat: Text.PlainText
    font: Theme.current.bodySmall
    color: Theme.current.smallBodyTextColor
    Accessible.name: text
}
