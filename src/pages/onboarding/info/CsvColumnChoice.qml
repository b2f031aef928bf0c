pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// One header cell of the column editor: a compact check box titled with the cell's text form. The editor
// decides the mark (the last kept column stays, equal headers go together), so a click only asks it.
CheckBox {
    id: control

    required property int index
    required property string title
    required property bool selected
    required property CsvEditModel editor

    topPadding: 0
    bottomPadding: 0
    text: control.title
    checkable: false
    checked: control.selected
    Accessible.name: control.title
    Accessible.checkable: true
    Accessible.checked: control.selected
    onClicked: control.editor.toggleColumn(control.index)
    Accessible.onPressAction: control.editor.toggleColumn(control.index)
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
}
