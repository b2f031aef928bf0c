import QtQuick
import QtTest
import Quorvane
import QuorvaneTest

// Every way of pressing a control built on the pressable base ends in one `clicked()`: a click,
// Space, Return, Enter and a screen reader's Press; a disabled control answers none of them.
Item {
    id: stage
    width: 400
    height: 200

    TestCase {
        id: testCase
        name: "Pressable"
        when: windowShown

        Component {
            id: textButton
            QvButton { text: "Text" }
        }
        Component {
            id: filledButton
            QvFilledButton { text: "Filled" }
        }
        Component {
            id: iconButton
            QvIconButton { text: "Icon"; iconName: "send" }
        }

        SignalSpy {
            id: clicks
            signalName: "clicked"
        }

        function press(control: var, way: string) {
            control.forceActiveFocus(Qt.TabFocusReason)
            if (way === "click")
                mouseClick(control)
            else if (way === "Space")
                keyClick(Qt.Key_Space)
            else if (way === "Return")
                keyClick(Qt.Key_Return)
            else if (way === "Enter")
                keyClick(Qt.Key_Enter)
            else
                Harness.press(control) // a control without the action shows as no click
        }

        function test_everyWayIsOneClick_data() {
            const rows = []
            for (const kind of [["text button", textButton], ["filled button", filledButton],
                                ["icon button", iconButton]]) {
                for (const way of ["click", "Space", "Return", "Enter", "screen reader"])
                    rows.push({ tag: kind[0] + ", " + way, component: kind[1], way: way })
            }
            return rows
        }

        function test_everyWayIsOneClick(data) {
            const control = createTemporaryObject(data.component, stage)
            verify(control)
            clicks.clear()
            clicks.target = control
            press(control, data.way)
            compare(clicks.count, 1)

            control.enabled = false
            press(control, data.way)
            compare(clicks.count, 1, "a disabled control does not answer")
        }
    }
}
