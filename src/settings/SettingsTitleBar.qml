pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quorvane

// Title bar of a page opened over the home shell: the back control, then the title,
// left-aligned.
ToolBar {
    id: bar

    required property string title

    height: 64
    Material.elevation: Theme.current.appBarScrolledUnderElevation
    Material.background: Theme.current.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 16
        spacing: 8

        ToolButton {
            id: back
            focus: true
            Accessible.name: qsTr("Back")
            contentItem: MaterialIcon {
                name: "arrow_back"
                color: Theme.current.onSurface
            }
            onClicked: Navigation.pop()
            Accessible.onPressAction: Navigation.pop()
        }
        QvHeading {
            Layout.fillWidth: true
            text: bar.title
            font: Theme.current.titleLarge
            elide: Text.ElideRight
        }
    }
}
