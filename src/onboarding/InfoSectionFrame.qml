pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

// One page of the question pager, holding its section centred. A section taller than the window
// scrolls (wheel, scroll bar, the scroll keys); the control with the keyboard focus is scrolled
// into view by the window. Only the pages within view are shown, so neither the Tab order nor a
// screen reader reaches the others.
FocusScope {
    id: frame

    required property int index
    required property InfoPager pager
    default property alias content: body.data
    // The section it holds.
    readonly property InfoSection section: body.children[0] as InfoSection
    // The heading of the section it holds.
    readonly property string heading: frame.section?.heading ?? ""

    width: ListView.view.width
    height: ListView.view.height
    visible: Math.abs(frame.index - frame.pager.position) < 1

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, (frame.section?.implicitHeight ?? 0) + 48)
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Keys.onPressed: event => event.accepted = ScrollKeys.scroll(scroller, event.key, event.modifiers)

        Item {
            id: body
            width: scroller.contentWidth
            height: scroller.contentHeight
        }
    }
}
