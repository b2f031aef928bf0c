pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// One offer as a list row: a leading logo, a one-line title over a secondary line, and the
// ranking figure at the end. Hovering (or a long press) shows the offer's full name; activating
// the card asks to confirm opening its link; hovering the figure says what it is ("Estimated
// rewards: $1,381"), as a screen reader reads it. DepositItem and CreditsItem give the logo and
// name the figure and the secondary line.
QvPressable {
    id: card

    // One per role of OfferListModel; a delegate of that model gets them by name.
    required property string title
    required property string subtitle
    required property string figureText
    required property string logoSource
    required property string link
    required property string tooltip
    // What the figure and the secondary line are, for a screen reader and the figure's tooltip.
    property string figureName
    property string subtitleName
    // The logo view: children of a card go into a 48 x 48 slot at the start of the row.
    default property alias logo: logoSlot.data

    implicitHeight: Math.max(72, implicitContentHeight + topPadding + bottomPadding)
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    padding: 12
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: tooltip
    // The offer's name comes from the offer service: shown as written, never as rich text. Over
    // the figure, the tip says what the figure is.
    QvToolTip {
        parent: card
        text: figureHover.hovered && card.figureName !== "" ? figure.Accessible.name : card.tooltip
        visible: card.hovered || card.pressed
        // The 6.4 linter does not know the style hints' type.
        delay: card.pressed ? Qt.styleHints.mousePressAndHoldInterval : 500 // qmllint disable
    }

    onClicked: LinkOpener.ask(card.link)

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
                // Secondary text in the role that keeps 4.5:1 on the surface, light and dark.
                color: Theme.current.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: card.subtitleName !== "" ? card.subtitleName + ": " + text : text
            }
        }
        Text {
            id: figure
            Layout.alignment: Qt.AlignVCenter
            text: card.figureText
            textFormat: Text.PlainText
            font: Theme.current.titleLarge
            color: Theme.current.onSurface
            Accessible.role: Accessible.StaticText
            Accessible.name: card.figureName !== "" ? card.figureName + ": " + text : text

            HoverHandler {
                id: figureHover
            }
        }
    }
}
