pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// One header cell of the column editor: a compact check box titled with the cell's text form, shown as
// written (never as rich text), with the reason it started unticked beside it when its header names a
// card, account or reference number. The editor decides the mark (the last kept column stays, equal headers
// go together), so a click, a key or a screen reader's press only asks it, and the box shows what the
// editor answered.
CheckBox {
    id: control

    required property int index
    required property string title
    required property bool selected
    required property string reason
    required property CsvEditModel editor

    // Asks the editor and gives back the mark it decided; the box's own click calls this too.
    function askEditor() {
        control.editor.toggleColumn(control.index)
        return control.selected ? Qt.Checked : Qt.Unchecked
    }

    topPadding: 0
    bottomPadding: 0
    text: control.title
    checked: control.selected
    nextCheckState: control.askEditor
    Accessible.name: control.title
    Accessible.description: control.reason
    Accessible.onPressAction: control.askEditor()
    Keys.onReturnPressed: control.askEditor()
    Keys.onEnterPressed: control.askEditor()

    contentItem: Row {
        id: content
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        spacing: 12
        Text {
            id: titleText
            anchors.verticalCenter: content.verticalCenter
            width: Math.min(implicitWidth, control.availableWidth - content.leftPadding - content.rightPadding
                            - (reasonText.visible ? Math.min(reasonText.implicitWidth, control.availableWidth / 2) + 12 : 0))
            text: control.title
            textFormat: Text.PlainText
            font: control.font
            color: Theme.current.onSurface
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Text {
            id: reasonText
            anchors.verticalCenter: content.verticalCenter
            width: Math.min(implicitWidth, control.availableWidth / 2)
            visible: control.reason !== ""
            text: control.reason
            textFormat: Text.PlainText
            font: Theme.current.bodySmall
            color: Theme.current.onSurfaceVariant
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
}
