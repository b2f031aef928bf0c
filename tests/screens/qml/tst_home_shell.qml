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

    // Whatever is selected, every entry keeps its place and width, so a pointer aimed at one
    // never lands on another.
    function test_entriesKeepTheirPlace() {
        const window = openApp()
        const titles = ["Insights", "Rankings", "Settings"]
        let places = null
        for (const selected of titles) {
            verify(Harness.press(entry(window, selected)))
            tryVerify(() => entry(window, selected).selected)
            wait(400) // any change of size would animate in this time
            const now = titles.map(title => {
                const item = entry(window, title)
                return Math.round(item.mapToItem(null, 0, 0).x) + "+" + Math.round(item.width)
            })
            if (places === null)
                places = now
            else
                compare(now, places, "with " + selected + " selected")
        }

        // Every entry keeps its accessible name, selected or not.
        for (const title of titles)
            verify(entry(window, title) !== null, title)
    }
}
