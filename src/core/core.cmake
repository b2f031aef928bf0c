# Core: configuration, logging, result types, the local store, HTTP and the shared formatting helpers.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(core
    async_value.h
    color.cpp color.h
    constants.cpp constants.h
    enum_traits.h
    env.cpp env.h
    error_reporter.cpp error_reporter.h
    http_service.cpp http_service.h
    iso_date_time.cpp iso_date_time.h
    json_string_cap.cpp json_string_cap.h
    json_text.cpp json_text.h
    logging.cpp logging.h
    offline_network.cpp offline_network.h
    notices_singleton.cpp notices_singleton.h
    pagination.h
    private_files.cpp private_files.h
    process_end.cpp process_end.h
    result.h
    single_instance.cpp single_instance.h
    singleton_source.h
    store_service.cpp store_service.h
    string_extensions.cpp string_extensions.h
    watched_input.h
)
