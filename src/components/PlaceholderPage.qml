pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvane

// A screen that only names its route, with the navigation its real screen will offer.
Page {
    id: root
    required property string routeName
    // Route names this screen may open with push, each as a button.
    property list<string> pushTargets: []
    property list<string> goTargets: []
    // The object handed over by the caller (only some routes take one).
    property var extra

    title: routeName
    Accessible.name: routeName

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: root.routeName
            font.pixelSize: 24
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Repeater {
            model: root.goTargets
            delegate: Button {
                required property string modelData
                Layout.alignment: Qt.AlignHCenter
                text: modelData
                Accessible.name: text
                onClicked: App.routerProvider.go(modelData)
                Accessible.onPressAction: App.routerProvider.go(modelData)
            }
        }
        Repeater {
            model: root.pushTargets
            delegate: Button {
                required property string modelData
                Layout.alignment: Qt.AlignHCenter
                text: modelData
                Accessible.name: text
                onClicked: App.routerProvider.push(modelData, [])
                Accessible.onPressAction: App.routerProvider.push(modelData, [])
            }
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            visible: App.routerProvider.canPop
            text: "Back"
            Accessible.name: text
            onClicked: App.routerProvider.pop()
            Accessible.onPressAction: App.routerProvider.pop()
        }
    }
}
