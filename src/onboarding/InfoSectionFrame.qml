pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// One page of the question pager, holding its section centred. Only the pages within view are shown,
// so neither the Tab order nor a screen reader reaches the others.
FocusScope {
    id: frame

    required property int index
    required property InfoPager pager
    default property alias content: frame.data
    // The heading of the section it holds.
    readonly property string heading: (frame.children[0] as InfoSection)?.heading ?? ""

    width: ListView.view.width
    height: ListView.view.height
    visible: Math.abs(frame.index - frame.pager.position) < 1
}
