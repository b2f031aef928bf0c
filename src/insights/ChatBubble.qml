pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// One entry of the conversation: a question at the right, a reply at the left after the
// assistant's icon. Under a reply: "Copy", and how the exchange ended when it did not complete.
// A note about the exchange (the assistant's model changed) stands above the reply, or under the
// question when no reply arrived.
Item {
    id: root

    required property int index
    required property string text
    required property bool fromUser
    required property string mark
    required property string failureText
    required property bool canRetry
    required property string note
    // The offer that went with the question, and its logo's image source; empty: none.
    required property string offerName
    required property string offerLogo
    required property InsightChat chat
    // Widest a bubble gets: 75 % of the window.
    required property real maxBubbleWidth

    readonly property real iconSpace: fromUser ? 0 : 18 + 4
    // Widest a bubble is drawn: the window's share, but never past the conversation's column,
    // which keeps a readable width on a wide window.
    readonly property real widest: Math.max(0, Math.min(maxBubbleWidth, width - iconSpace))
    readonly property bool hasNote: note !== ""
    readonly property bool hasOffer: fromUser && offerName !== ""
    // Where the bubble, the offer that went with a question and the note under it end.
    readonly property real contentBottom: hasNote && fromUser ? noteText.y + noteText.height
                                          : hasOffer ? offerMark.y + offerMark.height
                                                     : bubble.y + bubble.height

    implicitHeight: footer.visible ? footer.y + footer.height : contentBottom

    QvSmallText {
        id: noteText
        visible: root.hasNote
        x: root.fromUser ? root.width - width : root.iconSpace
        y: root.fromUser ? (root.hasOffer ? offerMark.y + offerMark.height : bubble.height) + 4 : 0
        width: Math.min(implicitWidth, root.widest)
        text: root.note
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
    }

    MaterialIcon {
        y: bubble.y
        visible: !root.fromUser
        name: "smart_toy"
        size: 18
        color: Theme.current.primary
    }

    Rectangle {
        id: bubble
        x: root.fromUser ? root.width - width : root.iconSpace
        y: root.hasNote && !root.fromUser ? noteText.height + 4 : 0
        width: content.width + 16
        height: content.height + 16
        radius: 12
        color: root.fromUser ? Theme.current.surfaceVariant : Theme.current.primaryContainer
        // The entry "Find in conversation" shows.
        border.width: root.chat.foundRow === root.index ? 2 : 0
        border.color: Theme.current.primary

        // The top corner next to the speaker is rounded less (4).
        Rectangle {
            x: root.fromUser ? parent.width - width : 0
            width: 12
            height: 12
            radius: 4
            color: parent.color
        }

        MarkdownText {
            id: content
            x: 8
            y: 8
            text: root.text
            maxWidth: root.widest - 16
            color: root.fromUser ? Theme.current.onSurfaceVariant : Theme.current.onPrimaryContainer
            // The bubble as a screen reader names it; the view builds the name when asked.
            spokenForm: root.chat.spokenForm(root.fromUser)
        }
    }

    // The offer that went with the question: its logo, or a generic offer icon when the logo is
    // not kept (an exchange from before logos were kept) or does not decode.
    Row {
        id: offerMark
        x: root.width - width
        y: bubble.height + 4
        visible: root.hasOffer
        spacing: 4
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("with offer %1").arg(root.offerName)

        Image {
            id: offerLogo
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: OfferLogos.ready ? root.offerLogo : ""
            // The provider decodes at this size (times the screen's pixel ratio), never larger.
            sourceSize.width: 16
            sourceSize.height: 16
            fillMode: Image.PreserveAspectFit
            smooth: true
            visible: status === Image.Ready
            Accessible.ignored: true
        }
        MaterialIcon {
            name: "local_offer"
            size: 16
            color: Theme.current.primary
            anchors.verticalCenter: parent.verticalCenter
            visible: !offerLogo.visible
        }
        QvSmallText {
            width: Math.min(implicitWidth, root.widest - 20)
            text: root.offerName
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }

    ChatBubbleFooter {
        id: footer
        x: root.fromUser ? root.width - width : root.iconSpace
        y: root.contentBottom + 4
        visible: !root.fromUser || root.mark !== ""
        showCopy: !root.fromUser
        text: root.text
        row: root.index
        mark: root.mark
        failureText: root.failureText
        canRetry: root.canRetry
        chat: root.chat
    }
}
