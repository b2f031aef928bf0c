import QtQuick
import QtQuick.Controls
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

    // The tool tip an entry carries (its only ToolTip).
    function tipOf(item: var): var {
        for (let i = 0; i < item.data.length; ++i) {
            if (item.data[i] instanceof ToolTip)
                return item.data[i]
        }
        return null
    }

    // An unselected entry names itself in a tool tip when the keyboard reaches it, as when the
    // pointer rests on it; the selected entry, whose title shows, has none.
    function test_unselectedEntryNamesItselfOnKeyboardFocus_data() {
        return [
            { tag: "Rankings", tipShown: true },
            { tag: "Settings", tipShown: true },
            { tag: "Insights (selected)", title: "Insights", tipShown: false },
        ]
    }

    function test_unselectedEntryNamesItselfOnKeyboardFocus(data) {
        const window = openApp()
        const title = data.title ?? data.tag
        const focused = entry(window, title)
        const tip = tipOf(focused)
        verify(tip !== null, "the tool tip of " + title)
        verify(!tip.visible)
        focused.forceActiveFocus(Qt.TabFocusReason)
        verify(focused.visualFocus)
        if (!data.tipShown) {
            wait(tip.delay + 200)
            verify(!tip.visible)
            return
        }
        tryVerify(() => tip.opened, 3000, "the tool tip shown")
        compare(tip.text, title)
        // Below the entry, inside the window.
        const place = tip.contentItem.mapToItem(null, 0, 0)
        verify(place.y >= focused.mapToItem(null, 0, focused.height).y, "below the entry")
        verify(place.x >= 0 && place.x + tip.contentItem.width <= window.width, "inside the window")
        // The focus moving on takes the tip away.
        entry(window, "Insights").forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => !tip.visible, 3000, "the tool tip hidden")
    }
}
