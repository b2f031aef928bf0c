# The Windows package: the program, the Qt libraries, plugins and QML modules it loads (gathered
# by windeployqt at install time) and the font licences, in one folder; CPack's NSIS generator
# makes an installer of that folder with a Start menu entry.
# Untested: no Windows build is made on the project's machines.

install(TARGETS quorvane RUNTIME DESTINATION .)

# windeployqt sits beside qmake in the Qt installation; --qmldir lets it find the QML modules the
# screens import.
get_target_property(quorvane_qmake Qt6::qmake IMPORTED_LOCATION)
get_filename_component(quorvane_qt_bin "${quorvane_qmake}" DIRECTORY)
find_program(QUORVANE_WINDEPLOYQT windeployqt HINTS "${quorvane_qt_bin}" REQUIRED)
install(CODE "
    execute_process(
        COMMAND \"${QUORVANE_WINDEPLOYQT}\" --release --no-translations --no-compiler-runtime
                --qmldir \"${PROJECT_SOURCE_DIR}/src\"
                --dir \"\${CMAKE_INSTALL_PREFIX}\"
                \"\${CMAKE_INSTALL_PREFIX}/quorvane.exe\"
        RESULT_VARIABLE quorvane_deploy_result)
    if(NOT quorvane_deploy_result EQUAL 0)
        message(FATAL_ERROR \"windeployqt failed: \${quorvane_deploy_result}\")
    endif()
")
# The compiler's own run-time libraries (MSVC redistributables or the MinGW ones).
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
include(InstallRequiredSystemLibraries)

set(font_dir ${PROJECT_SOURCE_DIR}/data/fonts)
install(FILES ${font_dir}/README.md ${font_dir}/Comfortaa-OFL.txt ${font_dir}/Jura-OFL.txt
              ${font_dir}/MaterialIcons-LICENSE.txt
        DESTINATION licences/fonts)

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME Quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Personal finance assistant for savings and credit-card offers")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorvane)
set(CPACK_PACKAGE_EXECUTABLES quorvane Quorvane)
set(CPACK_NSIS_DISPLAY_NAME Quorvane)
set(CPACK_NSIS_PACKAGE_NAME Quorvane)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_INSTALLED_ICON_NAME quorvane.exe)
include(CPack)
