pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Quorvane

// The welcome screen: the product name and tagline over a diagonal gradient, "Try now" to start the
// questions, and the maker's line at the bottom.
Page {
    id: root

    // The welcome screen's own palette, the same in both themes.
    readonly property color gradientTopRight: Theme.current.welcomeGradientStart
    readonly property color gradientBottomLeft: Theme.current.welcomeGradientEnd
    readonly property color textColor: Theme.current.welcomeTextColor

    objectName: "OnboardingPage"
    title: qsTr("Quorvane")
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: title

    background: Shape {
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: root.width
                y1: 0
                x2: 0
                y2: root.height
                GradientStop { position: 0; color: root.gradientTopRight }
                GradientStop { position: 1; color: root.gradientBottomLeft }
            }
            startX: 0
            startY: 0
            PathLine { x: root.width; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
            PathLine { x: 0; y: 0 }
        }
        // Keeps the white text readable over the green half.
        Rectangle {
            width: root.width
            height: root.height
            color: Theme.current.welcomeShadeColor
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Item { Layout.fillHeight: true }
        QvHeading {
            Layout.alignment: Qt.AlignHCenter
            text: root.title
            font: Theme.current.displayLarge
            color: root.textColor
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Financial insights\npowered by AI")
            font: Theme.current.titleLarge
            color: root.textColor
            Accessible.name: qsTr("Financial insights powered by AI")
        }
        QvOutlinedButton {
            Layout.alignment: Qt.AlignHCenter
            focus: true
            text: qsTr("Try now")
            contentColor: root.textColor
            outlineColor: root.textColor
            onClicked: Navigation.go("InfoPage")
        }
        Item { Layout.fillHeight: true }
        // The maker's line sits where the gradient is lightest: a dark plate keeps it readable.
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: makerLine.implicitWidth + 24
            implicitHeight: makerLine.implicitHeight + 8
            radius: height / 2
            color: Theme.current.welcomePlateColor
            Row {
                id: makerLine
                anchors.centerIn: parent
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("by Ravlox")
                Label {
                    anchors.baseline: maker.baseline
                    text: qsTr("by ")
                    font: Theme.current.bodyLarge
                    color: root.textColor
                    Accessible.ignored: true
                }
                Label {
                    id: maker
                    text: "Ravlox" // the maker's name in its logo face, never translated
                    font.family: Fonts.alphapipeFamily
                    font.weight: Font.DemiBold
                    font.pixelSize: Theme.current.bodyLarge.pixelSize * 1.5
                    color: root.textColor
                    Accessible.ignored: true
                }
            }
        }
    }
}
