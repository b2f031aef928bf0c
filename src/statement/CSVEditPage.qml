pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The column editor: what was masked, the chosen file's header cells as check boxes, a preview of the
// kept columns, what will be stored and "Import", which asks first when it would replace a stored
// statement. A file that gives no table shows why instead.
Page {
    id: root

    // The route's argument: the id of the statement draft the import section opened (the file's
    // bytes stay in the draft holder).
    required property int extra

    objectName: "CSVEditPage"
    title: editor.fileName
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: title

    CsvEditModel {
        id: editor
        draft: StatementDrafts
        draftId: root.extra
        profile: Profile
        notices: Notices
        onImported: Navigation.go("RankingsPage")
        onReplaceRequested: question => replaceDialog.ask(question)
    }

    StatementReplaceDialog {
        id: replaceDialog
        onReplaceChosen: editor.importStatement()
    }

    header: QvPageHeader {
        id: pageHeader
        title: root.title
        titleElide: Text.ElideMiddle
    }

    CsvProblemView {
        anchors.fill: parent
        visible: !editor.ready
        editor: editor
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        visible: editor.ready
        focus: true
        contentWidth: availableWidth

        ColumnLayout {
            x: (scroll.availableWidth - width) / 2
            width: Math.min(scroll.availableWidth - 32, 800)
            spacing: 0

            QvHeading {
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: qsTr("Select the columns you want to import")
                font: Theme.current.titleSmall
            }
            QvSmallText {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("You should deselect unnecessary and sensitive columns. Try to keep the dataset anonymous. Usually we need only the date, name, amount, and category columns.")
            }
            CsvMaskNote {
                id: maskNote
                Layout.fillWidth: true
                Layout.topMargin: 8
                editor: editor
            }
            // One check box per column, made only for the rows in view: a file may have thousands of
            // columns. Tab and Backtab step through the boxes in file order (the list scrolls to the
            // box with the focus), as do the arrow keys; Tab on the last box goes on to "Import".
            ListView {
                id: columnList
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.preferredHeight: Math.min(contentHeight, 480)
                clip: true
                model: editor.columns
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: true
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Columns to import")
                ScrollBar.vertical: ScrollBar {}
                delegate: CsvColumnChoice {
                    id: choice
                    width: columnList.width
                    editor: editor
                    focus: ListView.isCurrentItem
                    onActiveFocusChanged: {
                        if (activeFocus)
                            columnList.currentIndex = choice.index
                    }
                    Keys.onTabPressed: {
                        if (choice.index < columnList.count - 1)
                            columnList.currentIndex = choice.index + 1
                        else
                            importButton.forceActiveFocus(Qt.TabFocusReason)
                    }
                    Keys.onBacktabPressed: {
                        if (choice.index > 0)
                            columnList.currentIndex = choice.index - 1
                        else if (maskNote.visible)
                            maskNote.focusButton()
                        else
                            pageHeader.focusBackButton()
                    }
                }
            }
            CsvPreviewCard {
                Layout.fillWidth: true
                Layout.topMargin: 10
                preview: editor.preview
            }
            QvSmallText {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                text: editor.importSummary
                Accessible.role: Accessible.StaticText
            }
            QvFilledButton {
                id: importButton
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                Layout.bottomMargin: 16
                text: qsTr("Import")
                containerColor: Theme.current.secondaryContainer
                contentColor: Theme.current.onSecondaryContainer
                onClicked: editor.requestImport()
                Keys.onBacktabPressed: columnList.forceActiveFocus(Qt.BacktabFocusReason)
            }
        }
    }
}
