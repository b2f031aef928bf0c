pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvane

// "My first name is": the name field and "Continue"; Enter in the field confirms too. The message
// under the field appears only on confirming.
InfoSection {
    id: root

    required property InfoPager pager

    heading: qsTr("My first name is")
    anchors.centerIn: parent
    implicitWidth: Theme.current.inputMaxWidth
    implicitHeight: column.implicitHeight
    focus: true

    NameQuestion {
        id: question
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
        QvTextField {
            id: field
            Layout.fillWidth: true
            focus: true
            placeholderText: qsTr("Money")
            errorText: question.errorText
            Accessible.name: qsTr("First name")
            Component.onCompleted: field.text = question.storedName
            onAccepted: question.confirm(field.text)
        }
        QvSmallText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Your name is used to personalize your insights")
        }
        QvFilledButton {
            Layout.fillWidth: true
            text: qsTr("Continue")
            onClicked: question.confirm(field.text)
        }
    }
}
