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
        tryVerify(() => Harness.findByObjectName(window, "InsightsPage") !== null)
        return window
    }

    // The bar's entry with that title (the screen shown is named by its entry's title too).
    function entry(window: var, title: string): var {
        return Harness.findByName(Harness.findByName(window, "Navigation"), title)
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
        const pressed = entry(window, data.tag)
        verify(pressed !== null, "navigation entry " + data.tag)
        verify(Harness.press(pressed))
        tryVerify(() => Harness.findByObjectName(window, data.page) !== null)
        compare(Navigation.location, data.path)
        verify(pressed.selected)
        for (const other of ["Insights", "Rankings", "Settings"]) {
            if (other !== data.tag)
                verify(!entry(window, other).selected, other + " is not selected")
        }
    }

    function test_keyboardMovesBetweenEntries() {
        const window = openApp()
        entry(window, "Rankings").forceActiveFocus(Qt.TabFocusReason)
        Harness.keyClick(window, Qt.Key_Space)
        tryCompare(Navigation, "location", "/rankings")
        entry(window, "Settings").forceActiveFocus(Qt.TabFocusReason)
        Harness.keyClick(window, Qt.Key_Return)
        tryCompare(Navigation, "location", "/settings")
    }
}
