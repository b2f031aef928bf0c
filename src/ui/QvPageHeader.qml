pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The top of a screen opened over another: the back arrow, the title left-aligned, then whatever
// the screen adds. Besides the arrow, back is Escape, Alt+Left, Backspace (unless a text field has
// the focus: an editable field keeps Backspace for itself) and the mouse's back button anywhere on
// the screen. The keys act only while the screen is shown and no popup is open over it.
// Back leaves the screen for the one below it. A screen that first goes back within itself (the
// question pager turns to the previous question) clears `leavesOnBack` and answers `back()`.
ToolBar {
    id: header

    // Shown next to the arrow; empty for none.
    property string title
    property int titleElide: Text.ElideRight
    property string backIcon: "arrow_back"
    property real backIconSize: 24
    // True: back leaves the screen (after `back()`); false: the screen answers `back()` alone.
    property bool leavesOnBack: true
    // Items after the title, in the same row.
    default property alias content: row.data

    signal back()

    // Gives the back arrow the focus, as Backtab from the screen's first control does.
    function focusBackButton() {
        backButton.forceActiveFocus(Qt.BacktabFocusReason)
    }

    function goBack() {
        header.back()
        if (header.leavesOnBack)
            Navigation.pop()
    }

    implicitHeight: 64
    background: Item {}

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 16
        spacing: 8

        QvIconButton {
            id: backButton
            focus: true
            text: qsTr("Back")
            iconName: header.backIcon
            iconSize: header.backIconSize
            iconColor: Theme.current.onSurface
            onClicked: header.goBack()
        }
        QvHeading {
            Layout.fillWidth: true
            visible: header.title !== ""
            text: header.title
            font: Theme.current.titleLarge
            elide: header.titleElide
        }
    }

    Shortcut {
        sequences: ["Esc", "Alt+Left", "Backspace"]
        enabled: header.visible
        onActivated: header.goBack()
    }
    // Over the whole screen, so the mouse's back button works on its controls too; it takes no
    // other button, so everything else reaches the controls under it.
    Item {
        parent: header.parent
        anchors.fill: parent
        z: 1000
        TapHandler {
            acceptedButtons: Qt.BackButton
            onTapped: header.goBack()
        }
    }
}
