pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// "Let's find the best account for your needs": the category and checking or savings; "Continue"
// finishes onboarding.
InfoSection {
    id: root

    required property InfoPager pager

    heading: qsTr("Let's find the best account for your needs")
    anchors.centerIn: parent
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    focus: true

    FindBankQuestion {
        id: question
        profile: Profile
        pager: root.pager
        router: Navigation
        notices: Notices
    }

    ColumnLayout {
        id: column
        spacing: 0

        SectionHeading {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 20
            horizontalAlignment: Text.AlignHCenter
            text: root.heading
        }
        CategorySegments {
            Layout.alignment: Qt.AlignHCenter
            focus: true
            category: question.category
            onChosen: category => question.chooseCategory(category)
        }
        AccountTypeMenu {
            id: types
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 40
            flat: true
            model: question.bankAccountTypes
            currentIndex: question.bankAccountTypeIndex
            chosen: question.bankAccountTypeLabel
            onActivated: index => question.chooseBankAccountType(index)
            background: Rectangle {
                implicitWidth: 120
                implicitHeight: 40
                radius: Theme.current.filledButtonRadius
                color: Theme.current.secondaryContainer
            }
        }
        QvSmallText {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 40
            Layout.bottomMargin: 10
            text: qsTr("Account to maximize your earnings")
        }
        QvFilledButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.minimumWidth: 200
            text: qsTr("Continue")
            onClicked: question.confirm()
        }
    }
}
