import QtQuick
import QtTest
import Quorvane
import QuorvaneTest

// A failure reported while the app runs shows one notice with its fixed text, then hides; one the
// user must act on stays until its Close button is pressed.
TestCase {
    id: testCase
    name: "Notices"
    when: windowShown

    Component {
        id: mainApp
        MainApp {}
    }

    function test_noticeShowsThenHides() {
        Harness.setProfile("new")
        const window = createTemporaryObject(mainApp, testCase)
        tryVerify(() => Harness.findByObjectName(window, "OnboardingPage") !== null)

        Harness.reportFailure("a detail for the log only", "Something failed.")
        let notice = null
        tryVerify(() => (notice = Harness.findByName(window, "Something failed.")) !== null)
        verify(Harness.findByName(window, "a detail for the log only") === null)
        notice.duration = 50
        notice.show("Newest wins.", false)
        tryVerify(() => Harness.findByName(window, "Newest wins.") !== null)
        tryVerify(() => Harness.findByName(window, "Newest wins.") === null)

        notice.show("Act on this.", true)
        wait(notice.duration * 10)
        verify(Harness.findByName(window, "Act on this.") !== null)
        const close = Harness.findByName(notice, "Close")
        verify(close !== null)
        mouseClick(close)
        tryVerify(() => Harness.findByName(window, "Act on this.") === null)
    }
}
