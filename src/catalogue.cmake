# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
    collections/constants.cpp collections/constants.h
    models/iso_date_time.cpp models/iso_date_time.h
    models/models.cpp models/models.h
    models/offer_json.cpp models/offer_json.h
    models/supabase/supabase_credit.cpp models/supabase/supabase_credit.h
    models/supabase/supabase_credit_reward_rate.cpp models/supabase/supabase_credit_reward_rate.h
    models/supabase/supabase_deposit.cpp models/supabase/supabase_deposit.h
    providers/supabase/credit_notifier.cpp providers/supabase/credit_notifier.h
    providers/supabase/deposit_notifier.cpp providers/supabase/deposit_notifier.h
    providers/supabase/offer_categories.cpp providers/supabase/offer_categories.h
    providers/supabase/offer_chart_values.cpp providers/supabase/offer_chart_values.h
    providers/supabase/offer_feed.cpp providers/supabase/offer_feed.h
    providers/supabase/offer_feed_state.h
    providers/supabase/offer_list_model.cpp providers/supabase/offer_list_model.h
    providers/supabase/paginated_async_notifier.h
    services/supabase/postgrest_query.cpp services/supabase/postgrest_query.h
    utils/color.cpp utils/color.h
    utils/pagination.h
)
list(APPEND QUORVANE_QML
)
