# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
    collections/theme/cam16.cpp collections/theme/cam16.h
    collections/theme/color_scheme.cpp collections/theme/color_scheme.h
    collections/theme/hct.cpp collections/theme/hct.h
    collections/theme/tonal_palette.cpp collections/theme/tonal_palette.h
)
list(APPEND QUORVANE_QML
)
