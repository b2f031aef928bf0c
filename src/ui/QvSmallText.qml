pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// Small body text of the theme: body-small size in the on-surface colour at 60 %.
Label {
    font: Theme.current.bodySmall
    color: Theme.current.smallBodyTextColor
    Accessible.name: text
}
