import QtQuick
import Quorvane

PlaceholderPage {
    routeName: "CreditsExpandedPage"
    pushTargets: []
    goTargets: []
}
