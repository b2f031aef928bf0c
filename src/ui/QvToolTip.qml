pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// A tool tip whose text is shown as written: tool tips here may show outside text (an offer's
// name), which must never be read as rich text (an `<img>` in it would be fetched).
ToolTip {
    id: tip

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: Theme.current.bodySmall
        wrapMode: Text.Wrap
        color: Theme.current.inverseOnSurface
    }
    background: Rectangle {
        radius: 4
        color: Theme.current.inverseSurface
    }
}
