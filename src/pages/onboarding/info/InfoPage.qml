import QtQuick
import Quorvane

PlaceholderPage {
    routeName: "InfoPage"
    pushTargets: ["CSVEditPage"]
    goTargets: ["OnboardingPage"]
}
