import QtQuick
import Quorvane

PlaceholderPage {
    routeName: "CSVEditPage"
    pushTargets: []
    goTargets: ["RankingsPage"]
}
