pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvane

// What the column editor masked: how many cells held a card number or an IBAN, in which columns,
// and the choice to keep the full numbers for this file (or to mask them again).
ColumnLayout {
    id: root

    required property CsvEditModel editor

    // Gives the focus to the button (Backtab from the first column box).
    function focusButton() {
        toggle.forceActiveFocus(Qt.BacktabFocusReason)
    }

    visible: root.editor.hasSensitiveCells
    spacing: 4

    QvSmallText {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: root.editor.maskSummary
        Accessible.role: Accessible.StaticText
    }
    QvOutlinedButton {
        id: toggle
        text: root.editor.keepFullNumbers ? qsTr("Mask card numbers") : qsTr("Keep full numbers")
        onClicked: root.editor.keepFullNumbers = !root.editor.keepFullNumbers
    }
}
