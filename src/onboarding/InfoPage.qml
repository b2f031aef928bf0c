pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Quorvane

// The question pager: a back button and the progress over one section per page. Pages turn by the
// sections' "Continue", by the back button and by a touch swipe; a mouse drag does not turn them.
Page {
    id: root

    objectName: "InfoPage"
    // The shown section's question: the screen has no title of its own.
    title: (view.currentItem as InfoSectionFrame)?.heading ?? ""
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: title

    function turnTo(index: int) {
        turn.stop()
        turn.to = index * view.width
        turn.start()
        view.forceActiveFocus()
    }
    function startSwipe() {
        turn.stop()
        swipe.startPosition = questionPager.position
    }
    function endSwipe() {
        questionPager.settle(questionPager.position, -swipe.centroid.velocity.x / Math.max(1, view.width))
    }

    InfoPager {
        id: questionPager
        profile: Profile
        router: Navigation
        position: view.pagePosition
        onTurnRequested: index => root.turnTo(index)
    }

    // Back turns to the previous question; on the first one the pager leaves for the screen below.
    header: QvPageHeader {
        backIcon: "arrow_back_ios_new"
        backIconSize: 12
        leavesOnBack: false
        onBack: questionPager.back()

        QuestionProgress {
            id: progress
            Layout.fillWidth: true
            implicitHeight: 4
            // A screen reader hears the question shown of the count ("2 of 5"); the track follows
            // a turn as it goes.
            maximum: questionPager.count
            value: questionPager.currentIndex + 1
            Accessible.role: Accessible.ProgressBar
            Accessible.name: qsTr("Progress")
            Accessible.description: qsTr("Question %1 of %2").arg(questionPager.currentIndex + 1).arg(questionPager.count)

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Theme.current.surfaceVariant
            }
            Rectangle {
                width: questionPager.progress * parent.width
                height: parent.height
                radius: height / 2
                color: Theme.current.primary
            }
        }
    }

    Item {
        anchors.fill: parent

        ListView {
            id: view
            anchors.fill: parent
            focus: true
            orientation: ListView.Horizontal
            interactive: false
            clip: true
            model: questionPager
            currentIndex: questionPager.currentIndex
            highlightFollowsCurrentItem: false

            // Where the pages rest, in pages. Only a turn or a touch swipe moves it: a resize keeps
            // it and moves the content to match the new width (the list alone would keep its old
            // offset, and show the wrong page or none), once now and once more after the pages
            // have taken the new width.
            property real pagePosition: 0
            function follow() {
                view.pagePosition = view.contentX / Math.max(1, view.width)
            }
            function keepPage() {
                // Laid out again from the first page, so every page sits at its index times the width.
                view.positionViewAtBeginning()
                view.contentX = view.pagePosition * view.width
            }
            onContentXChanged: if (turn.running || swipe.active) view.follow()
            onWidthChanged: {
                view.keepPage()
                relayout.restart()
            }

            Timer {
                id: relayout
                interval: 0
                onTriggered: view.keepPage()
            }

            NumberAnimation {
                id: turn
                target: view
                property: "contentX"
                duration: 300
                easing.type: Easing.InOutQuad
                onFinished: view.follow()
            }

            delegate: DelegateChooser {
                role: "section"
                DelegateChoice {
                    roleValue: "InfoPageNameSection"
                    InfoSectionFrame { pager: questionPager; InfoPageNameSection { pager: questionPager } }
                }
                DelegateChoice {
                    roleValue: "InfoPageAccountTypeSection"
                    InfoSectionFrame { pager: questionPager; InfoPageAccountTypeSection { pager: questionPager } }
                }
                DelegateChoice {
                    roleValue: "InfoPageBankAccountSection"
                    InfoSectionFrame { pager: questionPager; InfoPageBankAccountSection { pager: questionPager } }
                }
                DelegateChoice {
                    roleValue: "InfoPageCreateAccountSection"
                    InfoSectionFrame { pager: questionPager; InfoPageCreateAccountSection { pager: questionPager } }
                }
                DelegateChoice {
                    roleValue: "InfoPageFindBankSection"
                    InfoSectionFrame { pager: questionPager; InfoPageFindBankSection { pager: questionPager } }
                }
                DelegateChoice {
                    roleValue: "InfoPageSelectBankAccountSection"
                    InfoSectionFrame { pager: questionPager; InfoPageSelectBankAccountSection {} }
                }
            }
        }

        // Touch only: the desktop's own page swipe. Mouse drags select text and press buttons instead.
        DragHandler {
            id: swipe
            property real startPosition: 0
            target: null
            acceptedDevices: PointerDevice.TouchScreen
            yAxis.enabled: false
            onActiveChanged: swipe.active ? root.startSwipe() : root.endSwipe()
            onTranslationChanged: view.contentX = questionPager.dragPosition(swipe.startPosition, -swipe.translation.x / Math.max(1, view.width)) * view.width
        }
    }
}
