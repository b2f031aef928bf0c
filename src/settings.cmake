# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
    extensions/strings/string_extensions.cpp extensions/strings/string_extensions.h
    pages/home/settings/assistant_context_model.cpp pages/home/settings/assistant_context_model.h
    pages/home/settings/settings_model.cpp pages/home/settings/settings_model.h
    pages/home/settings/statement_view_model.cpp pages/home/settings/statement_view_model.h
)
list(APPEND QUORVANE_QML
    pages/home/settings/AssistantContextEntry.qml
    pages/home/settings/AssistantContextPage.qml
    pages/home/settings/CSVViewPage.qml
    pages/home/settings/ProductLine.qml
    pages/home/settings/ProfileTableRow.qml
    pages/home/settings/SettingsLinkRow.qml
    pages/home/settings/SettingsListRow.qml
    pages/home/settings/SettingsPage.qml
    pages/home/settings/SettingsTitleBar.qml
    pages/home/settings/StatementCell.qml
    pages/home/settings/UserInformationCard.qml
)
