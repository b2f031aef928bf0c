pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// Markdown in the GitHub dialect with emoji short codes, selectable, as wide as its content up
// to `maxWidth`. The text is shown in pieces (MarkdownView): text that grows at its end lays out
// its last piece only, and only the pieces near the visible part have an item. Links are shown
// but do nothing; images show as their alt text, never loaded.
MarkdownView {
    id: root

    property color color: Theme.current.onSurface

    maxWidth: 400
    spacing: 8
    font: Theme.current.bodyMedium
    ruleColor: Qt.alpha(root.color, 0.35)
    // One static text to a screen reader (the view answers for itself), not its pieces.
    Accessible.role: Accessible.StaticText

    piece: TextEdit {
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.RichText
        readOnly: true
        selectByMouse: false
        persistentSelection: true
        activeFocusOnPress: false
        color: root.color
        selectionColor: Theme.current.primary
        selectedTextColor: Theme.current.onPrimary
        font: root.font
        Accessible.ignored: true
    }
}
