pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// "Quorvane by " and the maker's logo: "R" at the line's size and "avlox" at the light theme's
// medium headline size, both in the logo face, on one baseline.
Row {
    id: line

    // Size of the line's text and of the logo's capital.
    readonly property int lineSize: 20

    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Quorvane by Ravlox")

    Text {
        anchors.baseline: logoTail.baseline
        text: qsTr("Quorvane by ")
        font.family: Theme.current.bodyMedium.family
        font.pixelSize: line.lineSize
        color: Theme.current.onSurface
        Accessible.ignored: true
    }
    Text {
        anchors.baseline: logoTail.baseline
        text: "R" // the maker's logo: a name, never translated
        font.family: Fonts.alphapipeFamily
        font.weight: 600
        font.pixelSize: line.lineSize
        color: Theme.current.onSurface
        Accessible.ignored: true
    }
    Text {
        id: logoTail
        text: "avlox"
        font.family: Fonts.alphapipeFamily
        font.weight: 600
        font.pixelSize: Theme.lightTheme.headlineMedium.pixelSize
        color: Theme.current.onSurface
        Accessible.ignored: true
    }
}
