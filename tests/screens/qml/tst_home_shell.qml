import QtQuick
import QtTest
import Quorvane
import QuorvaneTest

// The home shell's navigation bar, used as a screen reader user does: each entry's accessible
// "Press" action changes the screen and moves the selection.
TestCase {
    id: testCase
    name: "HomeShell"
    when: windowShown

    Component {
        id: mainApp
        MainApp {}
    }

    function openApp(): var {
        Harness.setProfile("asset")
        Navigation.go("InsightsPage")
        const window = createTemporaryObject(mainApp, testCase)
        tryVerify(() => Harness.findByName(window, "InsightsPage") !== null)
        return window
    }

    function test_entryPressChangesTheScreen_data() {
        return [
            { tag: "Rankings", page: "RankingsPage", path: "/rankings" },
            { tag: "Settings", page: "SettingsPage", path: "/settings" },
            { tag: "Insights", page: "InsightsPage", path: "/insights" },
        ]
    }

    function test_entryPressChangesTheScreen(data) {
        const window = openApp()
        if (data.tag === "Insights")
            Navigation.go("SettingsPage")
        const entry = Harness.findByName(window, data.tag)
        verify(entry !== null, "navigation entry " + data.tag)
        verify(Harness.press(entry))
        tryVerify(() => Harness.findByName(window, data.page) !== null)
        compare(Navigation.location, data.path)
        verify(entry.selected)
        for (const other of ["Insights", "Rankings", "Settings"]) {
            if (other !== data.tag)
                verify(!Harness.findByName(window, other).selected, other + " is not selected")
        }
    }

    function test_keyboardMovesBetweenEntries() {
        const window = openApp()
        const rankings = Harness.findByName(window, "Rankings")
        rankings.forceActiveFocus(Qt.TabFocusReason)
        Harness.keyClick(window, Qt.Key_Space)
        tryCompare(Navigation, "location", "/rankings")
        Harness.findByName(window, "Settings").forceActiveFocus(Qt.TabFocusReason)
        Harness.keyClick(window, Qt.Key_Return)
        tryCompare(Navigation, "location", "/settings")
    }
}
