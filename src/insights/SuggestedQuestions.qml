pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvane

// While the conversation has no question yet: a few of the hints the field shows, as buttons;
// pressing one asks it.
Flow {
    id: root

    required property InsightChat chat
    required property list<string> questions

    spacing: 8
    visible: !Assistant.hasQuestion && questions.length > 0
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Suggested questions")

    Repeater {
        model: root.questions
        delegate: QvOutlinedButton {
            required property string modelData
            width: Math.min(implicitWidth, root.width)
            text: modelData
            onClicked: root.chat.ask(modelData)
        }
    }
}
