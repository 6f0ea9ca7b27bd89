# SPDX-License-Identifier: GPL-3.0-or-later
# Installing like a Linux desktop program, and the .deb built from it.
# The layout must match the host's folder rule: the program in bin/, its
# examples in share/quendrix/ beside it (../share/quendrix/ from bin/).

# The project's web home and who answers for the package; the software
# centre's id is the home's domain reversed. There is no public home yet:
# set both when there is one.
set(QUENDRIX_WEB_HOME "https://quendrix.example.org" CACHE STRING "The project's web home")
set(QUENDRIX_MAINTAINER "Quendrix-Projekt <quendrix@example.org>" CACHE STRING "Maintainer of the package")
string(REGEX REPLACE "^https?://([^/]+).*$" "\\1" QUENDRIX_WEB_HOST "${QUENDRIX_WEB_HOME}")
string(REPLACE "." ";" QUENDRIX_WEB_HOST_PARTS "${QUENDRIX_WEB_HOST}")
list(REVERSE QUENDRIX_WEB_HOST_PARTS)
list(JOIN QUENDRIX_WEB_HOST_PARTS "." QUENDRIX_APPSTREAM_ID)

# Example files installed to share/quendrix/; other parts of the build add theirs.
list(REMOVE_DUPLICATES QUENDRIX_EXAMPLE_FILES)

install(TARGETS quendrix RUNTIME DESTINATION bin)
install(FILES "${PROJECT_SOURCE_DIR}/res/quendrix.desktop" DESTINATION share/applications)
install(FILES "${PROJECT_SOURCE_DIR}/res/icons/magnifier-port.svg"
        DESTINATION share/icons/hicolor/scalable/apps RENAME quendrix.svg)
# Keeps ModemManager off Arduinos and their clones' USB serial chips.
install(FILES "${PROJECT_SOURCE_DIR}/res/60-quendrix-arduino.rules" DESTINATION lib/udev/rules.d)
if(QUENDRIX_EXAMPLE_FILES)
    install(FILES ${QUENDRIX_EXAMPLE_FILES} DESTINATION share/quendrix)
endif()

# The software centre's entry.
set(QUENDRIX_METAINFO "${CMAKE_CURRENT_BINARY_DIR}/metainfo/${QUENDRIX_APPSTREAM_ID}.metainfo.xml")
configure_file("${PROJECT_SOURCE_DIR}/res/quendrix.metainfo.xml.in" "${QUENDRIX_METAINFO}" @ONLY)
install(FILES "${QUENDRIX_METAINFO}" DESTINATION share/metainfo)

# The manual page, and the copyright and changelog every Debian package
# carries; gzip -n keeps the packed files the same from build to build.
configure_file("${PROJECT_SOURCE_DIR}/doc/copyright" "${CMAKE_CURRENT_BINARY_DIR}/doc/copyright" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/doc/changelog" "${CMAKE_CURRENT_BINARY_DIR}/doc/changelog" @ONLY)
set(QUENDRIX_MAN_GZ "${CMAKE_CURRENT_BINARY_DIR}/doc/quendrix.1.gz")
set(QUENDRIX_CHANGELOG_GZ "${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz")
add_custom_command(OUTPUT "${QUENDRIX_MAN_GZ}"
    COMMAND sh -c "gzip -9n -c \"$0\" >\"$1\"" "${PROJECT_SOURCE_DIR}/doc/quendrix.1" "${QUENDRIX_MAN_GZ}"
    DEPENDS "${PROJECT_SOURCE_DIR}/doc/quendrix.1" VERBATIM)
add_custom_command(OUTPUT "${QUENDRIX_CHANGELOG_GZ}"
    COMMAND sh -c "gzip -9n -c \"$0\" >\"$1\"" "${CMAKE_CURRENT_BINARY_DIR}/doc/changelog" "${QUENDRIX_CHANGELOG_GZ}"
    DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/doc/changelog" VERBATIM)
add_custom_target(quendrix_docs ALL DEPENDS "${QUENDRIX_MAN_GZ}" "${QUENDRIX_CHANGELOG_GZ}")
install(FILES "${QUENDRIX_MAN_GZ}" DESTINATION share/man/man1)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/doc/copyright" "${QUENDRIX_CHANGELOG_GZ}" DESTINATION share/doc/quendrix)

# PNG sizes of the hicolor theme, rendered from the SVG at build time with
# the Qt already linked, for menus that do not draw SVG icons.
find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
add_executable(quendrix_render_icon "${PROJECT_SOURCE_DIR}/tools/RenderIcon.cpp")
target_include_directories(quendrix_render_icon PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(quendrix_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(QUENDRIX_ICON_PNGS "")
foreach(size 16 22 24 32 48 64 128 256)
    set(png "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/quendrix.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}"
        COMMAND quendrix_render_icon "${PROJECT_SOURCE_DIR}/res/icons/magnifier-port.svg" ${size} "${png}"
        DEPENDS quendrix_render_icon "${PROJECT_SOURCE_DIR}/res/icons/magnifier-port.svg"
        VERBATIM)
    list(APPEND QUENDRIX_ICON_PNGS "${png}")
    install(FILES "${png}" DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(quendrix_icons_png ALL DEPENDS ${QUENDRIX_ICON_PNGS})

set(CPACK_PACKAGE_NAME quendrix)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quendrix")
set(CPACK_PACKAGE_CONTACT "${QUENDRIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUENDRIX_WEB_HOME}")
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
# The simulators that run a design as the circuit; the program says how to install them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, iverilog, ghdl")
set(CPACK_GENERATOR DEB)
include(CPack)
