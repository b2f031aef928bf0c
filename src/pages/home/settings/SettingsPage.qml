import QtQuick
import Quorvane

PlaceholderPage {
    routeName: "SettingsPage"
    pushTargets: ["InfoPage", "CSVViewPage"]
    goTargets: []
}
