pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// Markdown in the GitHub dialect with emoji short codes, selectable, as wide as its content up
// to `maxWidth`. Each top-level block is its own text item, so text that grows at its end lays
// out its last block only. Links are shown but do nothing.
Column {
    id: root

    required property string text
    // Widest the text gets before it wraps.
    property real maxWidth: 400
    property color color: Theme.current.onSurface
    // The text without Markdown syntax, for screen readers.
    readonly property string plainText: blocks.plainText

    spacing: 8

    MarkdownBlockModel {
        id: blocks
        text: root.text
    }

    Repeater {
        model: blocks
        delegate: TextEdit {
            required property string markdown
            width: Math.min(implicitWidth, root.maxWidth)
            text: markdown
            // The 6.4 linter resolves this enum to the wrong type.
            textFormat: TextEdit.MarkdownText // qmllint disable type
            wrapMode: TextEdit.Wrap
            readOnly: true
            selectByMouse: true
            persistentSelection: false
            color: root.color
            selectionColor: Theme.current.primary
            selectedTextColor: Theme.current.onPrimary
            font: Theme.current.bodyMedium
            activeFocusOnPress: false
            Accessible.ignored: true
        }
    }
}
