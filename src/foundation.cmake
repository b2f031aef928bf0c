# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
    app/app_container.cpp app/app_container.h
    app/app_services.cpp app/app_services.h
    app/application.cpp app/application.h
    collections/env.cpp collections/env.h
    collections/routes/router.cpp collections/routes/router.h
    collections/routes/routes.cpp collections/routes/routes.h
    models/enum_traits.h
    models/states/account_enums.cpp models/states/account_enums.h
    models/states/info.cpp models/states/info.h
    providers/info_notifier.cpp providers/info_notifier.h
    providers/preferences_notifier.cpp providers/preferences_notifier.h providers/theme_choice.h
    services/http/http_service.cpp services/http/http_service.h
    services/store/info_record.cpp services/store/info_record.h
    services/store/store_service.cpp services/store/store_service.h
    services/supabase/key_value_storage.cpp services/supabase/key_value_storage.h
    services/supabase/supabase_client.cpp services/supabase/supabase_client.h
    utils/async_value.h
    utils/error_reporter.cpp utils/error_reporter.h
    utils/logging.cpp utils/logging.h
    utils/result.h
)
list(APPEND QUORVANE_QML
    MainApp.qml
    app/StartupFailure.qml
    components/NoticeArea.qml
    pages/home/HomeShell.qml
    pages/home/NavBarItem.qml
)
