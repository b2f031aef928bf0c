pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The assistant chat: the conversation as bubbles, built as they scroll into view, above the
// input row. While the user is at the end the view follows each change (300 ms, decelerating,
// after the frame is drawn); scrolled up, it stays where it is and offers "Jump to latest".
ColumnLayout {
    id: root

    readonly property InsightChat chat: insightChat

    spacing: 8
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Assistant chat")

    InsightChat {
        id: insightChat
        conversation: Assistant
        // Both offer domains share one switch: sending a question stops whichever carousel shows.
        autoPlay: Deposits.autoPlay
        onFindChanged: if (foundRow >= 0) list.positionViewAtIndex(foundRow, ListView.Center)
    }

    Shortcut {
        sequence: "Ctrl+F"
        enabled: root.visible
        onActivated: findBar.start()
    }

    ConversationBar {
        Layout.fillWidth: true
        chat: insightChat
        onFindRequested: findBar.start()
    }

    FindBar {
        id: findBar
        Layout.fillWidth: true
        chat: insightChat
        onClosed: input.focusField()
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        ListView {
            id: list
            anchors.fill: parent
            clip: true
            spacing: 8
            model: Assistant.entries
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            bottomMargin: 20
            ScrollBar.vertical: ScrollBar {}
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Conversation")
            // Tab reaches the conversation; the scroll keys move it as the wheel does.
            activeFocusOnTab: true
            Keys.onPressed: event => {
                event.accepted = ScrollKeys.scroll(list, event.key, event.modifiers)
                if (event.accepted)
                    list.keyMoved()
            }

            delegate: ChatBubble {
                width: list.width
                chat: insightChat
                maxBubbleWidth: (list.Window.window ? list.Window.window.width : list.width) * 0.75
            }

            // A change waits for the next frame before the view follows it.
            property bool followPending: false
            readonly property real endY: Math.max(originY, originY + contentHeight + bottomMargin - height)

            function requestFollow() {
                followPending = true
                if (Window.window)
                    Window.window.update()
            }
            // Follows again, or stops a scroll to the end that the user overtook.
            function followingChanged() {
                if (insightChat.following)
                    requestFollow()
                else
                    follow.stop()
            }
            function followNow() {
                followPending = false
                follow.to = endY
                follow.restart()
            }

            // A move by the keys is the user's move too: following stops unless it ends at the end.
            function keyMoved() {
                insightChat.userMoveStarted()
                insightChat.userMoveEnded(list.atYEnd)
            }

            onMovementStarted: insightChat.userMoveStarted()
            onMovementEnded: insightChat.userMoveEnded(list.atYEnd)
            onContentHeightChanged: requestFollow()

            NumberAnimation {
                id: follow
                target: list
                property: "contentY"
                duration: 300
                easing.type: Easing.OutCubic
            }
        }

        Connections {
            target: Assistant
            function onStateChanged() { list.requestFollow() }
        }
        Connections {
            target: insightChat
            function onFollowingChanged() { list.followingChanged() }
        }
        Connections {
            target: list.Window.window
            enabled: list.followPending && insightChat.following
            function onFrameSwapped() { list.followNow() }
        }

        QvFilledButton {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            visible: !insightChat.following
            text: qsTr("Jump to latest")
            leadingIcon: "arrow_downward"
            onClicked: insightChat.followLatest()
        }
    }

    // The last exchange: ask it again, or change its question and send that instead.
    RowLayout {
        Layout.fillWidth: true
        visible: Assistant.canChangeLast || insightChat.editing
        spacing: 8

        QvSmallText {
            Layout.fillWidth: true
            visible: insightChat.editing
            text: qsTr("Editing your last question: Enter sends it in place of the old one.")
            elide: Text.ElideRight
        }
        Item {
            Layout.fillWidth: true
            visible: !insightChat.editing
        }
        QvOutlinedButton {
            visible: !insightChat.editing
            text: qsTr("Regenerate")
            leadingIcon: "refresh"
            onClicked: insightChat.regenerate()
        }
        QvOutlinedButton {
            visible: !insightChat.editing
            text: qsTr("Edit last question")
            leadingIcon: "edit"
            onClicked: input.startEditing()
        }
        QvOutlinedButton {
            visible: insightChat.editing
            text: qsTr("Cancel editing")
            leadingIcon: "close"
            onClicked: input.cancelEditing()
        }
    }

    SuggestedQuestions {
        Layout.fillWidth: true
        chat: insightChat
        hint: input.hint
    }

    OfferToAttachLine {
        Layout.fillWidth: true
    }

    ChatInputRow {
        id: input
        Layout.fillWidth: true
        chat: insightChat
    }
}
