pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quorvane

// A strip of offer cards, one per page at `pageFraction` of its width with the neighbours partly
// visible; pages snap and the ends do not wrap. It turns by itself while autoplay is on, not
// while pressed, while the pointer is over it or the keyboard focus in it, while a dialog or
// popup is open, or while another screen covers it; Left and Right turn it when it has focus.
// "Pause offers" stops the autoplay for good, as a turn by the user does.
FocusScope {
    id: root

    required property OfferFeed feed
    required property OfferCategories categories
    required property SelectedOfferIndex selection
    required property AutoPlayNotifier autoPlay
    required property real pageFraction
    // Credit-card cards rather than deposit cards.
    required property bool credit
    readonly property real pageWidth: width * pageFraction
    // Exposed for tests that drive the autoplay faster.
    readonly property OfferCarousel carousel: offers
    readonly property int currentIndex: view.currentIndex
    // The strip holds still for now: pointer over it, focus in it, or something open over the window.
    readonly property bool held: hover.hovered || root.activeFocus
                                 || (Overlay.overlay !== null && Overlay.overlay.visibleChildren.length > 0)

    // The offer shown may be another one: the strip turned, or its offers changed.
    signal shownOfferChanged()

    implicitHeight: offers.stripHeight(width, Window.width, Screen.devicePixelRatio)
    activeFocusOnTab: true
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Offers")
    Accessible.description: qsTr("Left and Right show the previous and next offer")

    Connections {
        target: root.selection
        function onValueChanged() { root.shownOfferChanged() }
    }
    Connections {
        target: root.feed
        function onStateChanged() { root.shownOfferChanged() }
    }

    OfferCarousel {
        id: offers
        feed: root.feed
        categories: root.categories
        selection: root.selection
        autoPlay: root.autoPlay
        onRestoreRequested: position => view.restore(position)
    }

    ListView {
        id: view
        anchors.fill: parent
        focus: true
        orientation: ListView.Horizontal
        model: offers
        delegate: root.credit ? creditCard : depositCard
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: (width - root.pageWidth) / 2
        preferredHighlightEnd: preferredHighlightBegin + root.pageWidth
        highlightMoveDuration: 800
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        function restore(position: int) {
            positionViewAtIndex(position, ListView.Center)
            currentIndex = position
        }

        onMovementStarted: offers.setUserMoving(true)
        onMovementEnded: offers.setUserMoving(false)
        onCurrentIndexChanged: offers.pageShown(currentIndex)
        Keys.onLeftPressed: view.currentIndex = offers.userStep(view.currentIndex, -1)
        Keys.onRightPressed: view.currentIndex = offers.userStep(view.currentIndex, 1)

        PointHandler {
            id: press
        }
    }

    HoverHandler {
        id: hover
    }

    QvIconButton {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        visible: root.autoPlay.value
        text: qsTr("Pause offers")
        showsToolTip: true
        iconName: "pause"
        iconColor: Theme.current.onSurface
        containerColor: Qt.alpha(Theme.current.surface, 0.85)
        onClicked: {
            root.autoPlay.stop()
            root.forceActiveFocus()
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: root.activeFocus
        color: "transparent"
        radius: Theme.current.cardRadius
        border.width: Theme.current.focusRingWidth
        border.color: Theme.current.focusRingColor
    }

    // Each card is filled from the roles of the feed's card list and leaves 4 free on its right.
    Component {
        id: depositCard
        DepositItem {
            width: root.pageWidth - 4
            height: view.height
        }
    }
    Component {
        id: creditCard
        CreditsItem {
            width: root.pageWidth - 4
            height: view.height
        }
    }

    Timer {
        interval: offers.autoPlayInterval
        repeat: true
        running: root.autoPlay.value && root.visible && !press.active && !view.moving && !root.held
                 && offers.count > 1
        onTriggered: view.currentIndex = offers.autoPlayTarget(view.currentIndex)
    }
}
