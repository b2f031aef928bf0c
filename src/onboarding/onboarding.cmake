# Onboarding screens: the welcome screen, the question pager and its sections.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(screens
    info_pager.cpp info_pager.h
    question_progress.cpp question_progress.h
    menu_entry_filter.cpp menu_entry_filter.h
    profile_questions.cpp profile_questions.h
    AccountTypeMenu.qml
    CategorySegments.qml
    InfoPage.qml
    InfoPageAccountTypeSection.qml
    InfoPageBankAccountSection.qml
    InfoPageCreateAccountSection.qml
    InfoPageFindBankSection.qml
    InfoPageNameSection.qml
    InfoPageSelectBankAccountSection.qml
    InfoSection.qml
    InfoSectionFrame.qml
    OnboardingPage.qml
    SectionHeading.qml
)
