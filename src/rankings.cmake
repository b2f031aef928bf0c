# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
    components/offers/link_opener.cpp components/offers/link_opener.h
    components/offers/offer_card_data.cpp components/offers/offer_card_data.h
    components/offers/offer_logo_cache.cpp components/offers/offer_logo_cache.h
    components/charts/bar_chart_model.cpp components/charts/bar_chart_model.h
    pages/home/rankings/offer_tab_model.cpp pages/home/rankings/offer_tab_model.h
)
list(APPEND QUORVANE_QML
    components/ChipSelector.qml
    components/charts/OfferScreenChartSection.qml
    components/charts/ThemedBarChart.qml
    components/offers/CreditsItem.qml
    components/offers/DepositItem.qml
    components/offers/LinkOpenDialog.qml
    components/offers/OfferCard.qml
    components/offers/OfferFailure.qml
    components/offers/OfferLogoImage.qml
    pages/home/rankings/RankingsPage.qml
    pages/home/rankings/expanded/CreditsExpandedPage.qml
    pages/home/rankings/expanded/DepositExpandedPage.qml
    pages/home/rankings/expanded/OfferExpandedList.qml
    pages/home/rankings/tabs/RankingsOfferTab.qml
    pages/home/rankings/tabs/RankingsPageCreditTab.qml
    pages/home/rankings/tabs/RankingsPageDepositTab.qml
    pages/home/rankings/tabs/RankingsTitle.qml
    pages/home/rankings/tabs/RankingsUnanswered.qml
)
