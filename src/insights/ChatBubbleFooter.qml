pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvane

// The line under a bubble: "Copy" for a reply, the "Stopped" mark, or the failure in plain
// words with "Retry".
RowLayout {
    id: root

    required property bool showCopy
    required property string text
    required property int row
    required property string mark
    required property string failureText
    required property bool canRetry
    required property InsightChat chat

    spacing: 8

    // Says "Copied" for two seconds after a copy, so the user (and a screen reader) knows it worked.
    QvButton {
        visible: root.showCopy
        text: copiedFor.running ? qsTr("Copied") : qsTr("Copy")
        leadingIcon: copiedFor.running ? "check" : "content_copy"
        onClicked: {
            root.chat.copy(root.text)
            copiedFor.restart()
        }
        Timer {
            id: copiedFor
            interval: 2000
        }
    }
    QvSmallText {
        visible: root.mark === "stopped"
        text: qsTr("Stopped")
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    QvRoleLabel {
        visible: root.mark === "failed"
        Layout.maximumWidth: 360
        text: root.failureText
        wrapMode: Text.Wrap
        color: Theme.current.error
        font: Theme.current.bodySmall
        Accessible.role: Accessible.AlertMessage
    }
    QvButton {
        visible: root.canRetry
        text: qsTr("Retry")
        leadingIcon: "refresh"
        onClicked: root.chat.conversation.retry(root.row)
    }
}
