import QtQuick
import Quorvane

PlaceholderPage {
    routeName: "RankingsPage"
    pushTargets: ["DepositExpandedPage", "CreditsExpandedPage"]
    goTargets: []
}
