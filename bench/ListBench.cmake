# SPDX-License-Identifier: GPL-3.0-or-later
# The protocol list at a million lines beside a QListWidget (needs Qt).
if(QUENDRIX_BUILD_QT)
    find_package(Qt6 REQUIRED COMPONENTS Widgets Svg)
    add_executable(list_bench ${CMAKE_CURRENT_LIST_DIR}/ListBench.cpp)
    target_link_libraries(list_bench PRIVATE quendrix_testhost quendrix_qthost Qt6::Widgets)
endif()
