pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// A question's drop-down of account types. It shows the stored type, or the hint when there is
// none (the combo box's own text would keep an entry chosen before), and its accessible name says
// the same, since screen readers do not see the text of this content item. A long label wraps to
// a second line; one still too long shows whole in a tool tip.
//
// The open list starts with a filter field: typing keeps the entries holding every typed word
// ("cred" keeps the credit entries), Up and Down move through them and Return chooses one. Typing
// a letter on the closed drop-down opens the list filtered by it.
QvComboBox {
    id: menu

    // The stored type's label; empty when none is stored (or it belongs to another category).
    required property string chosen
    // What was typed on the closed drop-down: the filter the list opens with.
    property string typed: ""

    displayText: menu.chosen === "" ? qsTr("Bank account type") : menu.chosen
    // Built at once rather than deferred: the tool tip reads the shown text's `truncated`, and the
    // list's handlers reach the filter field and the entries by id.
    // qmllint disable deferred-property-id
    contentItem: Text {
        id: shown
        leftPadding: 12
        text: menu.displayText
        textFormat: Text.PlainText
        font: menu.chosen === "" ? Theme.current.hintFont : Theme.current.bodyMedium
        color: menu.chosen === "" ? Theme.current.hintColor : Theme.current.onSurface
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        lineHeight: 0.9
        elide: Text.ElideRight
    }
    Accessible.name: menu.chosen === "" ? menu.displayText : qsTr("Bank account type: %1").arg(menu.chosen)

    QvToolTip {
        visible: shown.truncated && (menu.hovered || menu.visualFocus) && !menu.popup.visible
        text: menu.displayText
    }

    // Type-ahead: a printable key opens the list filtered by it, or adds to the open list's filter.
    Keys.onPressed: event => {
        if (event.text.length !== 1 || event.text.trim() === ""
                || (event.modifiers & ~(Qt.ShiftModifier | Qt.KeypadModifier)) !== 0)
            return
        if (menu.popup.visible) {
            field.insert(field.cursorPosition, event.text)
        } else {
            menu.typed = event.text
            menu.popup.open()
        }
        event.accepted = true
    }

    MenuEntryFilter {
        id: filter
        entries: menu.model
        labelRole: menu.textRole
        text: field.text
    }

    popup: Popup {
        y: menu.height
        width: Math.max(menu.width, 280)
        height: Math.min(implicitHeight, menu.Window.height - topMargin - bottomMargin)
        topMargin: 8
        bottomMargin: 8
        padding: 8
        focus: true
        onAboutToShow: {
            field.text = menu.typed
            menu.typed = ""
            entries.currentIndex = Math.max(0, filter.rowOfSource(menu.currentIndex))
            field.forceActiveFocus()
        }
        // The focus goes back to the drop-down, unless a press elsewhere closed the list.
        onAboutToHide: {
            if (field.activeFocus)
                menu.forceActiveFocus()
        }
        onClosed: field.clear()

        contentItem: ColumnLayout {
            spacing: 4

            QvTextField {
                id: field
                Layout.fillWidth: true
                focus: true
                placeholderText: qsTr("Filter account types")
                Keys.onDownPressed: entries.incrementCurrentIndex()
                Keys.onUpPressed: entries.decrementCurrentIndex()
                onTextChanged: entries.currentIndex = 0
                onAccepted: entries.choose(entries.currentIndex)
            }
            Label {
                visible: filter.count === 0
                text: qsTr("No account type matches")
                color: Theme.current.onSurfaceVariant
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ListView {
                id: entries

                // Chooses the entry at `row` of the kept entries, as the drop-down's own list does.
                function choose(row: int) {
                    const source = filter.sourceRow(row)
                    if (source < 0)
                        return
                    menu.activated(source)
                    menu.popup.close()
                }

                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitHeight: contentHeight
                clip: true
                model: filter
                highlightMoveDuration: 0
                onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
                ScrollIndicator.vertical: ScrollIndicator {}

                // An entry: a screen reader's press chooses it as a click does, and the current one is
                // reported as selected. Its label wraps, so it is never cut off.
                delegate: MenuItem {
                    id: entry
                    required property int index
                    required property string label
                    width: entries.width
                    text: entry.label
                    highlighted: entry.ListView.isCurrentItem
                    contentItem: Text {
                        text: entry.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.current.bodyMedium
                        color: Theme.current.onSurface
                        verticalAlignment: Text.AlignVCenter
                        Accessible.ignored: true
                    }
                    Accessible.name: entry.text
                    Accessible.selected: entry.highlighted
                    Accessible.onPressAction: entry.clicked()
                    onClicked: entries.choose(entry.index)
                }
            }
        }
    }
}
