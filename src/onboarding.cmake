# Onboarding screens: the welcome screen, the question pager and its sections, the statement import
# and the column editor. Files relative to src/.
list(APPEND QUORVANE_SOURCES
    modules/onboarding/profile_questions.cpp modules/onboarding/profile_questions.h
    modules/onboarding/statement_import.cpp modules/onboarding/statement_import.h
    pages/onboarding/info/csv_column_list_model.cpp pages/onboarding/info/csv_column_list_model.h
    pages/onboarding/info/info_pager.cpp pages/onboarding/info/info_pager.h
)
list(APPEND QUORVANE_QML
    modules/onboarding/CategorySegments.qml
    modules/onboarding/InfoPageAccountTypeSection.qml
    modules/onboarding/InfoPageBankAccountSection.qml
    modules/onboarding/AccountTypeMenu.qml
    modules/onboarding/InfoPageCreateAccountSection.qml
    modules/onboarding/InfoPageFindBankSection.qml
    modules/onboarding/InfoPageNameSection.qml
    modules/onboarding/InfoPageSelectBankAccountSection.qml
    modules/onboarding/SectionHeading.qml
    modules/onboarding/StatementSampleTable.qml
    pages/onboarding/OnboardingPage.qml
    pages/onboarding/info/CSVEditPage.qml
    pages/onboarding/info/CsvColumnChoice.qml
    pages/onboarding/info/CsvPreviewCard.qml
    pages/onboarding/info/CsvProblemView.qml
    pages/onboarding/info/InfoPage.qml
    pages/onboarding/info/InfoSectionFrame.qml
)
