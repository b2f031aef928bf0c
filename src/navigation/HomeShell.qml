pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quorvane

// Frame of the three main screens: the navigation bar on top, the shell navigator's current
// screen below it.
Page {
    id: root
    Accessible.name: qsTr("Home")

    header: ToolBar {
        Material.elevation: 0
        Material.background: root.Material.background
        height: 64
        Accessible.role: Accessible.PageTabList
        Accessible.name: qsTr("Navigation")

        RowLayout {
            anchors.centerIn: parent
            spacing: 8
            Repeater {
                model: Navigation.navItems
                delegate: NavBarItem {
                    required property int index
                    required property var modelData
                    iconName: modelData.icon
                    activeIconName: modelData.activeIcon
                    title: modelData.title
                    selected: Navigation.selectedNavIndex === index
                    onActivated: Navigation.goToNavItem(index)
                }
            }
        }
    }

    // Built in one go once the main window's first frame is taken for drawing (in any other
    // window, as soon as the shell is in it), so the window does not wait for the screen to show.
    Loader {
        id: screen
        anchors.fill: parent
        active: root.Window.window !== null && ((root.Window.window as MainApp)?.firstFrameTaken ?? true)
        source: Navigation.shellSource
    }
    // Until the screen is built, its files are read on the loader thread, so building it costs
    // only its objects.
    readonly property Component preloaded: screen.active ? null
                                                         : Qt.createComponent(Navigation.shellSource, Component.Asynchronous)
}
