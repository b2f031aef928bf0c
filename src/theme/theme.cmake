# Theme: the Material 3 scheme from the seed colour, fonts and the Theme singleton. scheme/ is private.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(records
    theme_choice.h
)
quorvane_files(services
    color_scheme.cpp color_scheme.h
    contrast.cpp contrast.h
    font_registry.cpp font_registry.h
    scheme/cam16.cpp scheme/cam16.h
    scheme/hct.cpp scheme/hct.h
    scheme/tonal_palette.cpp scheme/tonal_palette.h
    system_theme.cpp system_theme.h
    theme_data.cpp theme_data.h
)
quorvane_files(holders
    theme.cpp theme.h
)
# Bundled fonts (data/fonts, with their licence files), served from :/Quorvane/fonts/.
set(quorvane_bundled_fonts
    MaterialIcons-Regular.ttf
    Comfortaa-Regular.ttf Comfortaa-Bold.ttf
    Jura-Regular.otf Jura-Medium.otf Jura-SemiBold.otf Jura-Bold.otf
)
foreach(font IN LISTS quorvane_bundled_fonts)
    set(font_path "${PROJECT_SOURCE_DIR}/data/fonts/${font}")
    set_source_files_properties("${font_path}" PROPERTIES QT_RESOURCE_ALIAS "fonts/${font}")
    list(APPEND QUORVANE_RESOURCES "${font_path}")
endforeach()
