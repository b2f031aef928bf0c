import QtQuick
import Quorvane

PlaceholderPage {
    routeName: "CSVViewPage"
    pushTargets: []
    goTargets: []
}
