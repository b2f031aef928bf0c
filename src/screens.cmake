# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
)
list(APPEND QUORVANE_QML
)
