# Rankings screens: the rankings page with its tabs and the expanded lists.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(screens
    offer_tab_model.cpp offer_tab_model.h
    CreditsExpandedPage.qml
    DepositExpandedPage.qml
    OfferExpandedList.qml
    RankingsOfferTab.qml
    RankingsPage.qml
    RankingsPageCreditTab.qml
    RankingsPageDepositTab.qml
    RankingsTitle.qml
    RankingsUnanswered.qml
)
