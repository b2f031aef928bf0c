# Settings screen: the profile, the theme choice and what the assistant receives.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(screens
    assistant_context_model.cpp assistant_context_model.h
    settings_model.cpp settings_model.h
    AssistantContextEntry.qml
    AssistantContextPage.qml
    ProductLine.qml
    ProfileTableRow.qml
    SettingsLinkRow.qml
    SettingsListRow.qml
    SettingsPage.qml
    UserInformationCard.qml
)
