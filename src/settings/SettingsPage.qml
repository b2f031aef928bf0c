pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The settings screen: the profile summary with its edit and statement buttons, the theme
// choice, what the assistant receives, and the product line. The list can always be scrolled,
// also when everything fits.
Page {
    id: root

    objectName: "SettingsPage"
    Accessible.name: qsTr("Settings")

    SettingsModel {
        id: settingsModel
        info: Profile
        preferences: Preferences
        router: Navigation
    }

    Flickable {
        id: list
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(content.implicitHeight, height)
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {}
        // The scroll keys act while the screen or anything on it has the focus.
        focus: true
        Keys.onPressed: event => event.accepted = ScrollKeys.scroll(list, event.key, event.modifiers)

        ColumnLayout {
            id: content
            // A readable width on a wide window, centred.
            width: Math.min(list.width, 1200)
            x: (list.width - width) / 2
            spacing: 0

            UserInformationCard {
                Layout.fillWidth: true
                Layout.margins: 10
                settings: settingsModel
            }

            // Offered while the stored statement holds a card number or an IBAN in full.
            SettingsListRow {
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                Layout.bottomMargin: 10
                visible: settingsModel.canMaskStatement
                iconName: "error_outline"
                title: qsTr("Full card numbers stored")

                QvFilledButton {
                    text: qsTr("Mask card numbers in the stored statement")
                    onClicked: settingsModel.maskStatement()
                }
            }

            // Kept assistant conversations: all deleted at once, after a confirmation.
            SettingsListRow {
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                Layout.bottomMargin: 10
                iconName: "forum"
                title: qsTr("Assistant conversations")

                QvOutlinedButton {
                    text: qsTr("Delete all conversations")
                    leadingIcon: "delete"
                    onClicked: confirmDeleteAll.open()
                }
                QvConfirmDialog {
                    id: confirmDeleteAll
                    parent: Overlay.overlay
                    title: qsTr("Delete all conversations?")
                    message: qsTr("Every saved conversation with the assistant will be deleted. This cannot be undone.")
                    confirmText: qsTr("Delete all")
                    onConfirmed: Assistant.deleteAllConversations()
                }
            }

            SettingsListRow {
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                iconName: "palette"
                title: qsTr("Theme")

                QvComboBox {
                    id: themeChoice
                    implicitWidth: 140
                    model: settingsModel.themeChoices
                    currentIndex: settingsModel.themeIndex
                    Accessible.name: qsTr("Theme")
                    onActivated: index => settingsModel.chooseTheme(index)
                    delegate: ItemDelegate {
                        required property string modelData
                        required property int index
                        width: themeChoice.width
                        text: modelData
                        highlighted: themeChoice.highlightedIndex === index
                        Accessible.name: text
                        Accessible.selected: highlighted
                        Accessible.onPressAction: clicked() // chooses it, as a click does
                    }
                }
            }

            SettingsLinkRow {
                Layout.fillWidth: true
                Layout.margins: 10
                iconName: "smart_toy"
                text: qsTr("What the assistant receives")
                onClicked: settingsModel.viewAssistantContext()
            }

            ProductLine {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 10
                Layout.bottomMargin: 20
            }
        }
    }
}
