pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvane

ApplicationWindow {
    id: window
    title: "Quorvane"
    width: 1200
    height: 800
    visible: true

    Label {
        anchors.centerIn: parent
        text: App.infoProvider.isFilled ? "Insights" : "Welcome"
        Accessible.name: text
    }
}
