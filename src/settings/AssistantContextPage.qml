pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// Exactly what the assistant is told about the user before the first question, read from the
// conversation engine's own texts, and how the carousel's offer reaches it. Read-only; every
// text can be selected and copied.
Page {
    id: root

    objectName: "AssistantContextPage"
    title: qsTr("What the assistant receives")
    Accessible.name: title
    header: QvPageHeader {
        title: root.title
    }

    AssistantContextModel {
        id: context
        info: Profile
        assistant: Assistant
    }

    Flickable {
        id: list
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 20
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        focus: true
        Keys.onPressed: event => event.accepted = ScrollKeys.scroll(list, event.key, event.modifiers)

        ColumnLayout {
            id: content
            // A column of text, at most 840 wide, centred.
            width: Math.min(list.width - 32, 840)
            x: (list.width - width) / 2
            y: 10
            spacing: 10

            Label {
                Layout.fillWidth: true
                text: qsTr("Before your first question, the assistant is sent these messages, exactly as shown here. They are sent again whenever your profile changes.")
                wrapMode: Text.Wrap
                color: Theme.current.onSurfaceVariant
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                Layout.fillWidth: true
                text: context.modelText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.current.onSurface
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: context
                delegate: AssistantContextEntry {
                    required property int index
                    Layout.fillWidth: true
                    onCopyRequested: context.copyEntry(index)
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 10
                text: context.offerNote
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.current.onSurfaceVariant
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TextEdit {
                Layout.fillWidth: true
                text: context.offerMessageForm
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                wrapMode: TextEdit.Wrap
                Accessible.role: Accessible.EditableText
                font.family: "monospace"
                font.pixelSize: Theme.current.bodyMedium.pixelSize
                color: Theme.current.onSurface
                Accessible.name: qsTr("Message form with an offer")
            }
        }
    }
}
