pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// An offer's logo from the logo cache, 36 wide, or an error icon when its text does not decode
// to an image. The logo is decoded off the window's thread at the size it is shown.
Item {
    id: root

    required property string source

    implicitWidth: 36
    implicitHeight: image.status === Image.Ready ? image.implicitHeight * 36 / Math.max(1, image.implicitWidth) : 36

    Image {
        id: image
        anchors.fill: parent
        source: OfferLogos.ready ? root.source : ""
        // The provider decodes at this size (times the screen's pixel ratio), never larger.
        sourceSize.width: 36
        sourceSize.height: 36
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: status === Image.Ready
        Accessible.ignored: true
    }
    MaterialIcon {
        anchors.centerIn: parent
        name: "broken_image"
        size: 24
        color: Theme.current.error
        visible: image.status !== Image.Ready && image.status !== Image.Loading
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("Logo unavailable")
    }
}
