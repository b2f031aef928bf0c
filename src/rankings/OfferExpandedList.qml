// Without `pragma ComponentBehavior: Bound`: under Qt 6.4 a screen loaded by the root navigator
// cannot create bound header, footer or delegate components ("Component is not ready"), so
// the list's components reach the page's ids directly.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// Every offer of the shown category as an endless list under a back bar, the chart and the
// category chips. The list asks its feed for the next page when its last card comes into view;
// a progress indicator, an error view or an empty view follow the cards.
Page {
    id: page

    required property OfferFeed feed
    required property OfferCategories categories
    required property OfferChartSeries series
    // Deposit cards (DepositItem) when true, credit-card cards (CreditsItem) otherwise.
    required property bool showsDeposits
    required property string errorText
    required property string emptyText

    background: null
    Accessible.name: title

    OfferTabModel {
        id: tabModel
        feed: page.feed
        categories: page.categories
    }

    // Opaque, so the list never shows through it.
    header: QvPageHeader {
        title: page.title
        background: Rectangle { color: Theme.current.background }
    }

    ListView {
        id: list
        // A readable width on a wide window (at most 1,200), centred.
        width: Math.min(parent.width - 32, 1200)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16
        // The cards stay inside the list's area (under the header, nothing shows).
        clip: true
        // No current card: the list opens at its top, the chart and the chips in view.
        currentIndex: -1
        cacheBuffer: 0
        boundsBehavior: Flickable.DragAndOvershootBounds
        model: page.feed.pagedOffers
        delegate: page.showsDeposits ? depositCard : creditCard
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Offers")
        // Tab reaches the list; then the arrows, Page Up/Down, Home and End scroll it, and its end
        // coming into view asks for the next page as a wheel scroll does.
        activeFocusOnTab: true
        Keys.onPressed: event => {
            event.accepted = ScrollKeys.scroll(list, event.key, event.modifiers)
            if (event.accepted)
                list.keepsTop = false
        }
        ScrollBar.vertical: ScrollBar {
            policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        // Until the reader scrolls, the list stays at its top while the chart and the chips above
        // the cards settle their height.
        property bool keepsTop: true
        onMovementStarted: keepsTop = false

        header: ColumnLayout {
            width: list.width
            spacing: 16
            onImplicitHeightChanged: if (list.keepsTop) Qt.callLater(list.positionViewAtBeginning)
            Item { implicitHeight: 0 }
            OfferScreenChartSection {
                Layout.fillWidth: true
                series: page.series
            }
            ChipSelector {
                Layout.fillWidth: true
                visible: tabModel.chipsShown
                chips: tabModel.chips
                selectedIndex: tabModel.selectedIndex
                onChosen: key => tabModel.choose(key)
            }
            Item { implicitHeight: 0 }
        }

        footer: ColumnLayout {
            width: list.width
            spacing: 16
            Item { implicitHeight: 0 }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: page.feed.pageLoading
                running: visible
                Accessible.role: Accessible.Indicator
                Accessible.name: qsTr("Loading offers")
            }
            QvRoleLabel {
                Layout.fillWidth: true
                visible: page.feed.hasError
                text: page.errorText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
            }
            QvOutlinedButton {
                Layout.alignment: Qt.AlignHCenter
                visible: page.feed.hasError
                text: qsTr("Try again")
                leadingIcon: "refresh"
                onClicked: tabModel.retry()
            }
            Label {
                Layout.fillWidth: true
                visible: page.feed.isEmpty
                text: page.emptyText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            Item { implicitHeight: 16 }
        }
    }

    // Where the keys go while the list has the focus.
    Rectangle {
        anchors.fill: list
        color: "transparent"
        border.width: Theme.current.focusRingWidth
        border.color: Theme.current.focusRingColor
        visible: list.activeFocus
    }

    Component {
        id: depositCard
        DepositItem {
            width: list.width
        }
    }
    Component {
        id: creditCard
        CreditsItem {
            width: list.width
        }
    }
}
