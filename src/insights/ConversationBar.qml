pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Quorvane

// Above the chat: the conversation's title, the list of kept conversations, "New conversation",
// copying the conversation as Markdown, exporting it to a .md file, and finding text in it.
RowLayout {
    id: root

    required property InsightChat chat

    signal findRequested()

    spacing: 4

    QvSmallText {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        text: Assistant.title
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("Conversation: %1").arg(text)
    }
    QvButton {
        text: qsTr("Conversations")
        leadingIcon: "forum"
        onClicked: root.openList()
    }
    QvButton {
        text: qsTr("New conversation")
        leadingIcon: "add_comment"
        onClicked: Assistant.newConversation()
    }
    QvIconButton {
        // Says "Copied" for two seconds after a copy.
        text: copiedFor.running ? qsTr("Conversation copied") : qsTr("Copy conversation as Markdown")
        showsToolTip: true
        iconName: copiedFor.running ? "check" : "content_copy"
        onClicked: {
            root.chat.copyConversation()
            copiedFor.restart()
        }
        Timer {
            id: copiedFor
            interval: 2000
        }
    }
    QvIconButton {
        text: qsTr("Export conversation")
        showsToolTip: true
        iconName: "download"
        onClicked: {
            exportDialog.selectedFile = exportDialog.currentFolder + "/" + Assistant.exportFileName()
            exportDialog.open()
        }
    }
    QvIconButton {
        text: qsTr("Find in conversation")
        showsToolTip: true
        iconName: "search"
        onClicked: root.findRequested()
    }

    // The list of kept conversations is built the first time it opens: the screen does not wait
    // for it.
    property ConversationsPopup list: null
    function openList() {
        if (!root.list)
            root.list = listComponent.createObject(root) as ConversationsPopup
        root.list.open()
    }
    Component {
        id: listComponent
        ConversationsPopup {
            parent: Overlay.overlay
            x: parent ? parent.width - width - 16 : 0
            y: 56
            width: Math.min(420, parent ? parent.width - 32 : 420)
            height: Math.min(implicitHeight, parent ? parent.height * 0.7 : 400)
        }
    }

    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        title: qsTr("Export conversation")
        fileMode: FileDialog.SaveFile
        defaultSuffix: "md"
        nameFilters: [qsTr("Markdown files (*.md)")]
        onAccepted: Assistant.exportMarkdown(selectedFile)
    }
}
