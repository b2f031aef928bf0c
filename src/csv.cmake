# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
    services/csv/csv_number.cpp services/csv/csv_number.h
    services/csv/csv_service.cpp services/csv/csv_service.h
    services/csv/csv_table.cpp services/csv/csv_table.h
)
list(APPEND QUORVANE_QML
)
