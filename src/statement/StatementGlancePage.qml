pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// The month at a glance of the stored statement: money in and money out per month and the five
// descriptions with the most money out. The date and amount columns are detected and can be
// changed; everything is computed on this computer and nothing is sent.
Page {
    id: root

    objectName: "StatementGlancePage"
    title: qsTr("Month at a glance")
    Accessible.name: title
    header: QvPageHeader {
        title: root.title
    }

    // A colour of the chart and what it stands for.
    component LegendKey: Row {
        id: key
        required property string label
        required property color keyColor
        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            color: key.keyColor
        }
        Label {
            text: key.label
            color: Theme.current.onSurface
            Accessible.ignored: true
        }
    }

    CsvTableModel {
        id: statement
        profile: Profile
    }
    StatementGlanceModel {
        id: glance
        source: statement
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: page.width - 32
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: qsTr("Computed on this computer from your stored statement. Nothing is sent.")
                wrapMode: Text.Wrap
                color: Theme.current.onSurfaceVariant
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Flow {
                Layout.fillWidth: true
                spacing: 16
                GlanceColumnChoice {
                    label: qsTr("Date column")
                    choices: glance.columnNames
                    currentIndex: glance.dateColumn
                    onChosen: index => glance.chooseDateColumn(index)
                }
                GlanceColumnChoice {
                    label: glance.moneyOutColumn < 0 ? qsTr("Amount column") : qsTr("Money in column")
                    choices: glance.columnNames
                    currentIndex: glance.amountColumn
                    onChosen: index => glance.chooseAmountColumn(index)
                }
                GlanceColumnChoice {
                    label: qsTr("Money out column")
                    choices: glance.moneyOutChoices
                    currentIndex: glance.moneyOutColumn + 1
                    onChosen: index => glance.chooseMoneyOutChoice(index)
                }
            }
            Label {
                objectName: "glanceStatus"
                Layout.fillWidth: true
                text: glance.status
                wrapMode: Text.Wrap
                color: glance.hasMonths ? Theme.current.onSurfaceVariant : Theme.current.error
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            QvHeading {
                visible: glance.hasMonths
                text: qsTr("Money in and out per month")
                font: Theme.current.titleMedium
            }
            Row {
                visible: glance.hasMonths
                spacing: 16
                LegendKey {
                    label: qsTr("Money in")
                    keyColor: Theme.current.primary
                }
                LegendKey {
                    label: qsTr("Money out")
                    keyColor: Theme.current.error
                }
            }
            GlanceMonthChart {
                Layout.fillWidth: true
                visible: glance.hasMonths
                model: glance.months
            }
            QvHeading {
                visible: glance.hasMonths
                text: qsTr("Largest money out")
                font: Theme.current.titleMedium
            }
            Repeater {
                model: glance.largestOut
                delegate: GlanceSpenderRow {
                    Layout.fillWidth: true
                }
            }
        }
    }
}
