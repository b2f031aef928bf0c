# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
    collections/theme/cam16.cpp collections/theme/cam16.h
    collections/theme/color_scheme.cpp collections/theme/color_scheme.h
    collections/theme/font_registry.cpp collections/theme/font_registry.h
    collections/theme/hct.cpp collections/theme/hct.h
    collections/theme/system_theme.cpp collections/theme/system_theme.h
    collections/theme/theme.cpp collections/theme/theme.h
    collections/theme/theme_data.cpp collections/theme/theme_data.h
    collections/theme/tonal_palette.cpp collections/theme/tonal_palette.h
    components/theme/material_icon.cpp components/theme/material_icon.h
)
list(APPEND QUORVANE_QML
    components/theme/QvButton.qml
    components/theme/QvButtonContent.qml
    components/theme/QvCard.qml
    components/theme/QvFilledButton.qml
    components/theme/QvOutlinedButton.qml
    components/theme/QvHeading.qml
    components/theme/QvRoleLabel.qml
    components/theme/QvSmallText.qml
    components/theme/QvStateLayer.qml
    components/theme/QvTextField.qml
)
# Bundled fonts (data/fonts, with their licence files), served from :/Quorvane/fonts/.
set(quorvane_bundled_fonts
    MaterialIcons-Regular.ttf
    Comfortaa-Regular.ttf Comfortaa-Bold.ttf
    Jura-Regular.otf Jura-Medium.otf Jura-SemiBold.otf Jura-Bold.otf
)
foreach(font IN LISTS quorvane_bundled_fonts)
    set(font_path "${CMAKE_CURRENT_SOURCE_DIR}/../data/fonts/${font}")
    set_source_files_properties("${font_path}" PROPERTIES QT_RESOURCE_ALIAS "fonts/${font}")
    list(APPEND QUORVANE_RESOURCES "${font_path}")
endforeach()
