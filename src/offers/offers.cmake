# Offers: records, paged feeds, categories, chart series, the card model, logos and links.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(records
    carousel_offers.h
    models.cpp models.h
    offer_feed_state.h
    offer_json.cpp offer_json.h
    supabase_credit.cpp supabase_credit.h
    supabase_credit_reward_rate.cpp supabase_credit_reward_rate.h
    supabase_deposit.cpp supabase_deposit.h
)
quorvane_files(services
    link_opener.cpp link_opener.h
    offer_card_data.cpp offer_card_data.h
    offer_logo_cache.cpp offer_logo_cache.h
)
quorvane_files(holders
    carousel_selection.cpp carousel_selection.h
    credit_notifier.cpp credit_notifier.h
    deposit_notifier.cpp deposit_notifier.h
    offer_categories.cpp offer_categories.h
    offer_chart_values.cpp offer_chart_values.h
    offer_domain.cpp offer_domain.h
    offer_feed.cpp offer_feed.h
    offer_list_model.cpp offer_list_model.h
    paginated_async_notifier.h
)
quorvane_files(screens
    bar_chart_item.cpp bar_chart_item.h
    bar_chart_model.cpp bar_chart_model.h
    CreditsItem.qml
    DepositItem.qml
    LinkOpenDialog.qml
    OfferCard.qml
    OfferFailure.qml
    OfferLogoImage.qml
    OfferScreenChartSection.qml
    ThemedBarChart.qml
)
