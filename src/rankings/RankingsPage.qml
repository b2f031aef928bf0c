import QtQuick
import QtQuick.Controls
import Quorvane

// The rankings tab: deposit offers for an asset account, credit-card offers for a liability,
// switching as soon as the profile changes.
Page {
    id: root
    objectName: "RankingsPage"
    Accessible.name: qsTr("Rankings")
    background: null

    RankingsPageModel {
        id: page
        info: Profile
    }

    Loader {
        anchors.fill: parent
        sourceComponent: [unanswered, deposits, credits][page.content]
    }

    Component {
        id: unanswered
        RankingsUnanswered {}
    }
    Component {
        id: deposits
        RankingsPageDepositTab {}
    }
    Component {
        id: credits
        RankingsPageCreditTab {}
    }
}
