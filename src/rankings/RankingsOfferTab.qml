pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The content of one rankings tab: chart, category chips, the top offers and "See all". Always
// scrollable, even when it fits, so on a small window everything is reached by scrolling; on a
// wide one the content keeps a readable width (at most 1,200), centred.
Flickable {
    id: tab

    required property OfferFeed feed
    required property OfferCategories categories
    required property OfferChartSeries series
    // The card of one offer (DepositItem or CreditsItem).
    required property Component card
    // Route of the full list.
    required property string expandedRoute

    contentHeight: Math.max(column.implicitHeight + 16, height + 1)
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragAndOvershootBounds
    ScrollBar.vertical: ScrollBar {
        policy: tab.contentHeight > tab.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
    }
    // The scroll keys act while anything on the tab has the focus.
    Keys.onPressed: event => event.accepted = ScrollKeys.scroll(tab, event.key, event.modifiers)

    OfferTabModel {
        id: tabModel
        feed: tab.feed
        categories: tab.categories
    }

    ColumnLayout {
        id: column
        width: Math.min(tab.width - 32, 1200)
        x: (tab.width - width) / 2
        spacing: 16

        RankingsTitle {}
        OfferScreenChartSection {
            Layout.fillWidth: true
            series: tab.series
        }
        ChipSelector {
            Layout.fillWidth: true
            visible: tabModel.chipsShown
            chips: tabModel.chips
            selectedIndex: tabModel.selectedIndex
            onChosen: key => tabModel.choose(key)
        }
        OfferFailure {
            Layout.fillWidth: true
            visible: tabModel.showsFailure
            onRetry: tabModel.retry()
        }
        Column {
            Layout.fillWidth: true
            spacing: 5
            Repeater {
                model: tab.feed.topOffers
                delegate: tab.card
            }
        }
        QvOutlinedButton {
            visible: tabModel.showsSeeAll
            text: qsTr("See all")
            leadingIcon: "expand_more"
            onClicked: Navigation.push(tab.expandedRoute)
        }
    }
}
