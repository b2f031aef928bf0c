import QtQuick
import Quorvane

PlaceholderPage {
    routeName: "OnboardingPage"
    pushTargets: []
    goTargets: ["InfoPage"]
}
