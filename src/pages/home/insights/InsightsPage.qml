import QtQuick
import Quorvane

PlaceholderPage {
    routeName: "InsightsPage"
    pushTargets: []
    goTargets: []
}
