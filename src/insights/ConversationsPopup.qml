pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The list of kept conversations: pressing one opens it (and closes the list); each can be
// renamed, or deleted after a confirmation. Escape or a click outside closes the list.
Popup {
    id: root

    modal: true
    focus: true
    padding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: Theme.current.cardRadius
        color: Theme.current.surface
        border.width: 1
        border.color: Theme.current.outline
    }

    // No ids inside: the content item is built at once, not deferred.
    contentItem: ColumnLayout {
        spacing: 4

        QvHeading {
            Layout.fillWidth: true
            Layout.margins: 8
            text: qsTr("Conversations")
        }
        QvSmallText {
            Layout.margins: 8
            visible: Assistant.conversations.count === 0
            text: qsTr("No saved conversations yet.")
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            model: Assistant.conversations
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Saved conversations")

            delegate: ConversationListRow {
                width: ListView.view.width
                onOpenRequested: id => {
                    Assistant.openConversation(id)
                    root.close()
                }
                onRenameRequested: (id, title) => rename.ask(id, title)
                onDeleteRequested: (id, title) => confirmDelete.ask(id, title)
            }
        }
    }

    RenameConversationDialog {
        id: rename
        parent: Overlay.overlay
        onRenamed: (id, title) => Assistant.renameConversation(id, title)
        // The keys (Escape among them) come back to the list.
        onClosed: root.forceActiveFocus()
    }

    QvConfirmDialog {
        id: confirmDelete
        property real conversationId
        function ask(id: real, title: string) {
            conversationId = id
            message = qsTr("“%1” will be deleted. This cannot be undone.").arg(title)
            open()
        }
        parent: Overlay.overlay
        title: qsTr("Delete conversation?")
        confirmText: qsTr("Delete")
        onConfirmed: Assistant.deleteConversation(conversationId)
        onClosed: root.forceActiveFocus()
    }
}
