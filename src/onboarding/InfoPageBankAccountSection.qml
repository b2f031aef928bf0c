pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvane

// "Do you have a bank account?": the answer picks the sections that follow.
InfoSection {
    id: root

    required property InfoPager pager

    heading: qsTr("Do you have a bank account?")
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
            text: qsTr("Yes")
            onClicked: answers.answerBankAccount(true)
        }
        QvFilledButton {
            Layout.fillWidth: true
            text: qsTr("No")
            onClicked: answers.answerBankAccount(false)
        }
    }
}
