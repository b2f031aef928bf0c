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
    // Compact, yet a target of at least 24 either way.
    implicitHeight: Math.max(Theme.current.minimumTargetSize, implicitContentHeight, implicitIndicatorHeight)
    text: control.title
    checked: control.selected
    nextCheckState: control.askEditor
    Accessible.name: control.title
    Accessible.description: control.reason
    Accessible.onPressAction: control.askEditor()
    Keys.onReturnPressed: control.askEditor()
    Keys.onEnterPressed: control.askEditor()

    // The title, and the reason after it when there is one.
    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.reason === "" ? control.title : qsTr("%1 — %2").arg(control.title).arg(control.reason)
        textFormat: Text.PlainText
        font: control.font
        color: Theme.current.onSurface
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
