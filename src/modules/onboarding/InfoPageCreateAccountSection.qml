pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// "Create account": the category and the granular account type of the user's account.
FocusScope {
    id: root

    required property InfoPager pager

    anchors.centerIn: parent
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    focus: true

    CreateAccountQuestion {
        id: question
        profile: App.infoProvider
        pager: root.pager
        notices: App.errorReporter
    }

    ColumnLayout {
        id: column
        spacing: 0

        SectionHeading {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 20
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Create account")
        }
        CategorySegments {
            Layout.alignment: Qt.AlignHCenter
            focus: true
            category: question.category
            onChosen: category => question.chooseCategory(category)
        }
        // The menu shows the stored type only when it is among the entries of the stored category.
        ComboBox {
            id: types
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 40
            Layout.preferredWidth: 200
            Layout.preferredHeight: 40
            model: question.accountTypes
            textRole: "label"
            currentIndex: question.accountTypeIndex
            // The stored type, or the hint: the combo box's own text would keep an entry chosen before.
            displayText: question.accountTypeLabel === "" ? qsTr("Bank account type") : question.accountTypeLabel
            contentItem: Text {
                leftPadding: 12
                text: question.accountTypeLabel === "" ? qsTr("Bank account type") : question.accountTypeLabel
                font: question.accountTypeLabel === "" ? Theme.current.hintFont : Theme.current.bodyMedium
                color: question.accountTypeLabel === "" ? Theme.current.hintColor : Theme.current.onSurface
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            Accessible.name: qsTr("Bank account type")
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
