pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvane

// "This is my": one button per customer type; each stores it and moves on. The stored choice is not
// highlighted.
InfoSection {
    id: root

    required property InfoPager pager

    heading: qsTr("This is my")
    anchors.centerIn: parent
    implicitWidth: Theme.current.inputMaxWidth
    implicitHeight: column.implicitHeight
    focus: true

    AnswerButtons {
        id: answers
        profile: Profile
        pager: root.pager
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 8

        SectionHeading {
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.bottomMargin: 20
            text: root.heading
        }
        QvFilledButton {
            Layout.fillWidth: true
            focus: true
            text: qsTr("Business Account")
            onClicked: answers.chooseAccountType("business")
        }
        QvFilledButton {
            Layout.fillWidth: true
            text: qsTr("Personal Account")
            onClicked: answers.chooseAccountType("personal")
        }
        QvFilledButton {
            Layout.fillWidth: true
            text: qsTr("Student Account")
            onClicked: answers.chooseAccountType("student")
        }
        QvSmallText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Account type used to personalize offer types")
        }
    }
}
