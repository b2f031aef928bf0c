pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Quorvane

// "Select account": the account name, the statement file (from the file dialog or dropped here) and,
// once a statement is stored, "Continue" to finish.
InfoSection {
    id: root

    heading: qsTr("Select account")
    anchors.centerIn: parent
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    focus: true

    StatementImport {
        id: importer
        profile: Profile
        draft: StatementDrafts
        notices: Notices
        shown: root.visible
        onFocusUploadRequested: upload.forceActiveFocus()
        onDialogRequested: dialog.open()
        // The editor's route takes the draft's id, never the file.
        onFileChosen: draftId => Navigation.push("CSVEditPage", draftId)
        onFinished: Navigation.go("OnboardingPage")
    }

    FileDialog {
        id: dialog
        objectName: "statementDialog"
        title: qsTr("Select a .csv file")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("CSV files (*.csv)")]
        onAccepted: importer.chooseFile(dialog.selectedFile)
    }

    DropArea {
        anchors.fill: parent
        onEntered: drag => drag.accepted = importer.acceptsDrop(drag.urls)
        onDropped: drop => importer.drop(drop.urls)
    }

    ColumnLayout {
        id: column
        spacing: 0

        SectionHeading {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 20
            text: root.heading
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: Theme.current.inputMaxWidth
            spacing: 4

            Label {
                text: qsTr("Account name")
                font: Theme.current.bodySmall
                color: Theme.current.onSurfaceVariant
                Accessible.ignored: true
            }
            QvTextField {
                id: field
                Layout.fillWidth: true
                focus: true
                placeholderText: qsTr("Enter account name")
                errorText: importer.errorText
                Accessible.name: qsTr("Account name")
                Component.onCompleted: field.text = importer.storedAccountName
                onAccepted: importer.submitName(field.text)
            }
            QvSmallText {
                text: qsTr("Select an existing account")
            }
            QvFilledButton {
                id: upload
                Layout.fillWidth: true
                Layout.topMargin: 20
                text: qsTr("Upload Statement")
                onClicked: importer.upload(field.text)
            }
            // A chosen file is read off the window's thread; a read that takes a while shows here.
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                running: importer.busy
                visible: running
                Accessible.role: Accessible.Indicator
                Accessible.name: qsTr("Reading the statement file")
            }
            QvSmallText {
                Layout.fillWidth: true
                Layout.topMargin: 20
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Visit your financial institution website to download bank or credit card statement transactions in .csv format")
            }
        }
        StatementSampleTable {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
        }
        QvSmallText {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 400
            Layout.topMargin: 20
            Layout.bottomMargin: 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Sample statement containing date of transaction formatted in mm/dd/yy, description and amount")
        }
        QvFilledButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.minimumWidth: 200
            visible: importer.canContinue
            text: qsTr("Continue")
            onClicked: importer.finish(field.text)
        }
    }
}
