# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
)
list(APPEND QUORVANE_QML
    pages/home/settings/CSVViewPage.qml
    pages/home/settings/SettingsPage.qml
    pages/onboarding/OnboardingPage.qml
    pages/onboarding/info/CSVEditPage.qml
    pages/onboarding/info/InfoPage.qml
)
