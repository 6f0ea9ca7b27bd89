# Installing like a Linux desktop program, and the .deb built from it.
# The layout must match the host's folder rule: the program in bin/, its
# examples in share/quendrix/ beside it (../share/quendrix/ from bin/).

# Example files installed to share/quendrix/; other parts of the build add theirs.
list(REMOVE_DUPLICATES QUENDRIX_EXAMPLE_FILES)

install(TARGETS quendrix RUNTIME DESTINATION bin)
install(FILES "${PROJECT_SOURCE_DIR}/res/quendrix.desktop" DESTINATION share/applications)
install(FILES "${PROJECT_SOURCE_DIR}/res/icons/128.svg"
        DESTINATION share/icons/hicolor/scalable/apps RENAME quendrix.svg)
if(QUENDRIX_EXAMPLE_FILES)
    install(FILES ${QUENDRIX_EXAMPLE_FILES} DESTINATION share/quendrix)
endif()

# PNG sizes of the hicolor theme, rendered from the SVG at build time with
# the Qt already linked, for menus that do not draw SVG icons.
find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
add_executable(quendrix_render_icon "${PROJECT_SOURCE_DIR}/tools/RenderIcon.cpp")
target_link_libraries(quendrix_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(QUENDRIX_ICON_PNGS "")
foreach(size 16 22 24 32 48 64 128 256)
    set(png "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/quendrix.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}"
        COMMAND quendrix_render_icon "${PROJECT_SOURCE_DIR}/res/icons/128.svg" ${size} "${png}"
        DEPENDS quendrix_render_icon "${PROJECT_SOURCE_DIR}/res/icons/128.svg"
        VERBATIM)
    list(APPEND QUENDRIX_ICON_PNGS "${png}")
    install(FILES "${png}" DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(quendrix_icons_png ALL DEPENDS ${QUENDRIX_ICON_PNGS})

set(CPACK_PACKAGE_NAME quendrix)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quendrix")
set(CPACK_PACKAGE_CONTACT "Quendrix <quendrix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tool for trying out digital circuits on the parallel port and gameport")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quendrix drives twelve output bits on a PC parallel port, reads eight input\nbits from a PC gameport, runs timed output patterns, records how the\ncircuit answers and replays the recording. Without hardware it runs on\nsimulated ports. The program speaks German.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The Qt runtime packages come from the libraries the program links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (file dialog, context menus) in German; the boxes are German without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_GENERATOR DEB)
include(CPack)
