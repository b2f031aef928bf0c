import QtQuick
import Quorvane

PlaceholderPage {
    routeName: "DepositExpandedPage"
    pushTargets: []
    goTargets: []
}
