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
    // qmllint disable type
    locale: Qt.locale("en_US") // the linter of Qt 6.4 has no type information for QLocale
    // qmllint enable type

    // Both themes are built once; the preference (or the host, for "system") picks one and a
    // change recolours every open screen at once.
    color: Theme.current.background
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.current.primary
    Material.accent: Theme.current.primary
    Material.background: Theme.current.background
    Material.foreground: Theme.current.onSurface
    font.family: Theme.current.bodyMedium.family
    // A control that takes the keyboard focus is scrolled into view wherever it lies.
    onActiveFocusItemChanged: ScrollKeys.reveal(window.activeFocusItem)
    Binding {
        target: Theme
        property: "dark"
        value: Theme.isDark(Preferences.themeMode, SystemTheme.dark)
    }

    // Set once the first frame's scene is handed to the renderer: the home shell builds its screen
    // then, while that frame is drawn, so the window shows without waiting for the screen.
    property bool firstFrameTaken: false
    Connections {
        target: window
        enabled: !window.firstFrameTaken
        function onAfterSynchronizing() { window.firstFrameTaken = true }
    }

    // The root navigator: every screen stays alive below the ones pushed over it; only the top
    // one is shown.
    Repeater {
        id: rootNavigator
        model: Navigation.rootStack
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

    // Every offer card asks here before its link opens. The dialog is built on the first question,
    // so the first frame does not wait for it.
    property LinkOpenDialog linkDialog: null
    Component {
        id: linkDialogComponent
        LinkOpenDialog {}
    }
    Connections {
        target: LinkOpener
        function onConfirmationRequested(link: string) {
            if (!window.linkDialog)
                window.linkDialog = linkDialogComponent.createObject(window) as LinkOpenDialog
            window.linkDialog.ask(link)
        }
    }

    NoticeArea {
        id: notices
        z: 100
        onActed: offerId => Notices.act(offerId)
    }
    Connections {
        target: Notices
        function onNoticeRequested(text: string, lasting: bool) { notices.show(text, lasting) }
        function onOfferRequested(text: string, actionText: string, offerId: int) { notices.offer(text, actionText, offerId) }
    }
}
