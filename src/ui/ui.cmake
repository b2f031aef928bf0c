# Shared controls: buttons, cards, text fields, headings, notices, chips, the icon font.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(screens
    material_icon.cpp material_icon.h
    ChipSelector.qml
    NoticeArea.qml
    QvButton.qml
    QvButtonContent.qml
    QvCard.qml
    QvFilledButton.qml
    QvHeading.qml
    QvOutlinedButton.qml
    QvRoleLabel.qml
    QvSmallText.qml
    QvStateLayer.qml
    QvToolTip.qml
    QvTextField.qml
)
