pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// "Create account": the category and the granular account type of the user's account.
InfoSection {
    id: root

    required property InfoPager pager

    heading: qsTr("Create account")
    anchors.centerIn: parent
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    focus: true

    CreateAccountQuestion {
        id: question
        profile: Profile
        pager: root.pager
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
        // The menu shows the stored type only when it is among the entries of the stored category.
        AccountTypeMenu {
            id: types
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 40
            Layout.preferredWidth: 200
            Layout.preferredHeight: 40
            model: question.accountTypes
            textRole: "label"
            currentIndex: question.accountTypeIndex
            chosen: question.accountTypeLabel
            onActivated: index => question.chooseAccountType(index)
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
