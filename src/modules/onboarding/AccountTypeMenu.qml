pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// A question's drop-down of account types. It shows the stored type, or the hint when there is
// none (the combo box's own text would keep an entry chosen before), and its accessible name says
// the same, since screen readers do not see the text of this content item.
ComboBox {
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
    Accessible.name: menu.chosen === "" ? qsTr("Bank account type") : qsTr("Bank account type: %1").arg(menu.chosen)
}
