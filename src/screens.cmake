# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
)
list(APPEND QUORVANE_QML
    pages/home/insights/InsightsPage.qml
    pages/home/rankings/RankingsPage.qml
    pages/home/rankings/expanded/CreditsExpandedPage.qml
    pages/home/rankings/expanded/DepositExpandedPage.qml
    pages/home/settings/CSVViewPage.qml
    pages/home/settings/SettingsPage.qml
)
