# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
)
list(APPEND QUORVANE_QML
    pages/home/insights/InsightsPage.qml
    pages/onboarding/OnboardingPage.qml
    pages/onboarding/info/CSVEditPage.qml
    pages/onboarding/info/InfoPage.qml
)
