pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvane

// A dense outlined text field of the theme. The field never shows wider than the theme's input
// width, however much room its screen gives it: a layout stops at that width, and a wider
// geometry leaves the rest of the item empty. A non-empty `errorText` shows under the outline
// and turns the outline to the error colour.
T.TextField {
    id: control

    // Validation message shown under the field; empty when the value is fine.
    property string errorText: ""
    readonly property bool hasError: errorText !== ""

    implicitWidth: Theme.current.inputMaxWidth
    implicitHeight: Math.max(Theme.current.inputMinHeight + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    Layout.maximumWidth: Theme.current.inputMaxWidth

    rightInset: Math.max(0, width - Theme.current.inputMaxWidth)
    bottomInset: hasError ? errorLabel.implicitHeight + 4 : 0
    leftPadding: Theme.current.inputPaddingHorizontal
    rightPadding: Theme.current.inputPaddingHorizontal + rightInset
    topPadding: Theme.current.inputPaddingVertical
    bottomPadding: Theme.current.inputPaddingVertical + bottomInset
    verticalAlignment: TextInput.AlignVCenter

    font: Theme.current.bodyLarge
    color: enabled ? Theme.current.onSurface : Theme.current.disabledContentColor
    selectionColor: Theme.current.primary
    selectedTextColor: Theme.current.onPrimary
    placeholderTextColor: Theme.current.hintColor

    Accessible.name: placeholderText
    Accessible.description: errorText

    Text {
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height - control.topPadding - control.bottomPadding
        text: control.placeholderText
        font: Theme.current.hintFont
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        elide: Text.ElideRight
        renderType: control.renderType
        visible: control.length === 0 && control.preeditText === ""
        Accessible.ignored: true
    }

    Text {
        id: errorLabel
        x: control.leftPadding
        y: control.height - control.bottomInset + 4
        width: control.width - control.leftPadding - control.rightPadding
        text: control.errorText
        font: Theme.current.bodySmall
        color: Theme.current.error
        wrapMode: Text.Wrap
        visible: control.hasError
        Accessible.ignored: true
    }

    background: Rectangle {
        implicitWidth: Theme.current.inputMaxWidth
        implicitHeight: Theme.current.inputMinHeight
        color: "transparent"
        radius: Theme.current.inputRadius
        border.width: control.hasError ? Theme.current.inputErrorOutlineWidth
                    : !control.enabled ? Theme.current.inputDisabledOutlineWidth
                    : control.activeFocus ? Theme.current.inputFocusedOutlineWidth
                    : Theme.current.inputOutlineWidth
        border.color: control.hasError ? Theme.current.inputErrorOutlineColor
                    : !control.enabled ? Theme.current.inputDisabledOutlineColor
                    : control.activeFocus ? Theme.current.inputFocusedOutlineColor
                    : Theme.current.inputOutlineColor
    }
}
