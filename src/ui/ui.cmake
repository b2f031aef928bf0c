# Shared controls: the pressable base and the buttons on it, the page header, cards, text fields,
# headings, notices, chips, the icon font.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(screens
    material_icon.cpp material_icon.h
    quick_item_accessible.cpp quick_item_accessible.h
    scroll_keys.cpp scroll_keys.h
    ChipSelector.qml
    NoticeArea.qml
    QvButton.qml
    QvButtonContent.qml
    QvComboBox.qml
    QvCard.qml
    QvConfirmDialog.qml
    QvFilledButton.qml
    QvHeading.qml
    QvIconButton.qml
    QvOutlinedButton.qml
    QvPageHeader.qml
    QvPressable.qml
    QvRoleLabel.qml
    QvSmallText.qml
    QvStateLayer.qml
    QvToolTip.qml
    QvTextField.qml
)
