pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// A question's drop-down of account types. It shows the stored type, or the hint when there is
// none (the combo box's own text would keep an entry chosen before), and its accessible name says
// the same, since screen readers do not see the text of this content item.
QvComboBox {
    id: menu

    // The stored type's label; empty when none is stored (or it belongs to another category).
    required property string chosen

    displayText: menu.chosen === "" ? qsTr("Bank account type") : menu.chosen
    contentItem: Text {
        leftPadding: 12
        text: menu.displayText
        font: menu.chosen === "" ? Theme.current.hintFont : Theme.current.bodyMedium
        color: menu.chosen === "" ? Theme.current.hintColor : Theme.current.onSurface
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    Accessible.name: menu.chosen === "" ? menu.displayText : qsTr("Bank account type: %1").arg(menu.chosen)

    // The entries of the open list: a screen reader's press chooses one as a click does (the drop-down
    // listens to the entry's click), and the highlighted one is reported as selected. An entry reaches
    // the list it is in, not this drop-down: ids of this file are not visible to delegates the
    // drop-down creates in this Qt version.
    delegate: MenuItem {
        id: entry
        required property int index
        required property var model
        readonly property ItemView list: entry.ListView.view
        width: entry.list ? entry.list.width : implicitWidth
        // A model with a "label" role, or a list of texts.
        text: entry.model.label !== undefined ? entry.model.label : entry.model.modelData
        highlighted: entry.list !== null && entry.list.currentIndex === entry.index
        Accessible.name: entry.text
        Accessible.selected: entry.highlighted
        Accessible.onPressAction: entry.clicked()
    }
}
