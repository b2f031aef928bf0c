pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quorvane

// The root view: title, theme, the navigation map's root navigator and the notice area.
ApplicationWindow {
    id: window
    title: "Quorvane"
    width: 1200
    height: 800
    minimumWidth: 720
    minimumHeight: 560
    visible: true
    locale: Qt.locale("en_US")

    Material.theme: App.darkTheme ? Material.Dark : Material.Light
    Material.accent: Material.primary

    // The root navigator: every screen stays alive below the ones pushed over it; only the top
    // one is shown.
    Repeater {
        id: rootNavigator
        model: App.routerProvider.rootStack
        delegate: Loader {
            id: screen
            required property int index
            required property string source
            required property var extra
            anchors.fill: parent
            visible: index === rootNavigator.count - 1
            focus: visible
            Component.onCompleted: screen.setSource(screen.source, screen.extra === undefined ? {} : { "extra": screen.extra })
        }
    }

    NoticeArea {
        id: notices
        z: 100
    }
    Connections {
        target: App.errorReporter
        function onNoticeRequested(text: string) { notices.show(text) }
    }
}
