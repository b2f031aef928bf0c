pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// While the conversation has no question yet: a few of the hints the field shows, as buttons;
// pressing one asks it.
Flow {
    id: root

    required property InsightChat chat
    // The hints of the input row.
    required property HintText hint

    spacing: 8
    visible: !Assistant.hasQuestion && hint.suggestions.length > 0
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Suggested questions")

    Repeater {
        model: root.hint.suggestions
        delegate: QvOutlinedButton {
            required property string modelData
            width: Math.min(implicitWidth, root.width)
            text: modelData
            onClicked: root.chat.ask(modelData)
        }
    }
}
