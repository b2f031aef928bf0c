pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// One offer as a list row: a leading logo, a one-line title over a secondary line, and the
// ranking figure at the end. Hovering (or a long press) shows the offer's full name; activating
// the card asks to confirm opening its link. DepositItem and CreditsItem give the logo.
AbstractButton {
    id: card

    // One per role of OfferListModel; a delegate of that model gets them by name.
    required property string title
    required property string subtitle
    required property string figureText
    required property string logoSource
    required property string link
    required property string tooltip
    // The logo view: children of a card go into a 48 x 48 slot at the start of the row.
    default property alias logo: logoSlot.data

    implicitHeight: Math.max(72, implicitContentHeight + topPadding + bottomPadding)
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    padding: 12
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: tooltip
    // The offer's name comes from the offer service: shown as written, never as rich text.
    QvToolTip {
        parent: card
        text: card.tooltip
        visible: card.hovered || card.pressed
        // The 6.4 linter does not know the style hints' type.
        delay: card.pressed ? Qt.styleHints.mousePressAndHoldInterval : 500 // qmllint disable
    }

    onClicked: LinkOpener.ask(card.link)
    Accessible.onPressAction: LinkOpener.ask(card.link)
    Keys.onReturnPressed: LinkOpener.ask(card.link)
    Keys.onEnterPressed: LinkOpener.ask(card.link)

    background: Rectangle {
        color: "transparent"
        radius: Theme.current.cardRadius
        border.width: Theme.current.cardOutlineWidth
        border.color: Qt.alpha(Theme.current.outlineVariant, 0.1)

        QvStateLayer {
            control: card
            contentColor: Theme.current.onSurface
            radius: Theme.current.cardRadius
        }
    }

    // Built at once rather than deferred: the logo slot's id is the target of `logo`.
    // qmllint disable deferred-property-id
    contentItem: RowLayout {
        spacing: 16

        Item {
            id: logoSlot
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            Layout.alignment: Qt.AlignVCenter
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                font: Theme.current.bodyLarge
                color: Theme.current.onSurface
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 14
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                text: card.subtitle
                textFormat: Text.PlainText
                font: Theme.current.bodySmall
                color: Theme.current.outlineVariant
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }
        }
        Text {
            Layout.alignment: Qt.AlignVCenter
            text: card.figureText
            textFormat: Text.PlainText
            font: Theme.current.titleLarge
            color: Theme.current.onSurface
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
