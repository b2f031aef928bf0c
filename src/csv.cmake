# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
    pages/onboarding/info/csv_edit_model.cpp pages/onboarding/info/csv_edit_model.h
    pages/onboarding/info/statement_file.cpp pages/onboarding/info/statement_file.h
    services/csv/csv_number.cpp services/csv/csv_number.h
    services/csv/csv_service.cpp services/csv/csv_service.h
    services/csv/csv_table.cpp services/csv/csv_table.h
    services/csv/csv_table_model.cpp services/csv/csv_table_model.h
)
list(APPEND QUORVANE_QML
)
