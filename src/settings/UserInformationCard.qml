pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The profile summary: a tinted card with the "User Information" header row and its edit button,
// the profile table, and the statement row.
Frame {
    id: card

    required property SettingsModel settings

    padding: 0
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("User Information")

    background: Rectangle {
        color: Qt.alpha(Theme.current.surfaceVariant, 0.2)
        radius: Theme.current.cardRadius
        border.width: Theme.current.cardOutlineWidth
        border.color: Theme.current.cardOutlineColor
    }

    ColumnLayout {
        width: card.availableWidth
        spacing: 0

        SettingsListRow {
            Layout.fillWidth: true
            iconName: "person"
            title: qsTr("User Information")

            QvIconButton {
                text: qsTr("Edit profile")
                iconName: "edit"
                iconColor: Theme.current.onPrimary
                containerColor: Theme.current.primary
                radius: 10
                onClicked: card.settings.editProfile()
            }
        }

        Repeater {
            model: card.settings
            delegate: ProfileTableRow {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
            }
        }

        ProfileTableRow {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 4
            label: qsTr("Statement CSV")
            value: card.settings.hasStatement ? "" : qsTr("Haven't uploaded yet")

            Flow {
                y: -view.topInset
                width: parent.width
                spacing: 8
                visible: card.settings.hasStatement

                QvFilledButton {
                    id: view
                    text: qsTr("View")
                    trailingIcon: "visibility"
                    iconSpacing: 5
                    onClicked: card.settings.viewStatement()
                }
                QvOutlinedButton {
                    text: qsTr("Month at a glance")
                    onClicked: card.settings.viewGlance()
                }
            }
        }
    }
}
