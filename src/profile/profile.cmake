# Profile and preferences: records, their stored layout and their holders.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(records
    account_enums.cpp account_enums.h
    info.cpp info.h
)
quorvane_files(services
    info_record.cpp info_record.h
)
quorvane_files(holders
    info_notifier.cpp info_notifier.h
    preferences_notifier.cpp preferences_notifier.h
)
