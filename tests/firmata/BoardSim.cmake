# SPDX-License-Identifier: GPL-3.0-or-later
# The simulated Arduino (simavr running a StandardFirmata build, UART0 on a
# pseudo-terminal): built for the tests and the benchmark, once.
if(TARGET firmata_board_sim)
    return()
endif()
# A cross build whose tests run under emulation takes the board from a build
# for the build machine: the simulated ATmega falls below real time in an
# emulated simavr, and the program's wait for the board's first answer is
# measured in real time.
set(QUENDRIX_BOARD_SIM_PROGRAM "" CACHE FILEPATH "firmata_board_sim built for the build machine (cross builds)")
if(QUENDRIX_BOARD_SIM_PROGRAM)
    add_executable(firmata_board_sim IMPORTED GLOBAL)
    set_target_properties(firmata_board_sim PROPERTIES IMPORTED_LOCATION "${QUENDRIX_BOARD_SIM_PROGRAM}")
    return()
endif()
# (Not through pkg-config: Debian's simavr.pc asks for libelf's, which the
# shared library does not need.)
find_path(QUENDRIX_SIMAVR_INCLUDE sim_avr.h PATH_SUFFIXES simavr)
find_path(QUENDRIX_UART_PTY_INCLUDE uart_pty.h PATH_SUFFIXES simavr/parts)
find_library(QUENDRIX_SIMAVR simavr)
find_library(QUENDRIX_SIMAVRPARTS simavrparts)
if(NOT QUENDRIX_SIMAVR_INCLUDE OR NOT QUENDRIX_UART_PTY_INCLUDE OR NOT QUENDRIX_SIMAVR OR NOT QUENDRIX_SIMAVRPARTS)
    message(STATUS "simavr fehlt: die Arduino-Tests und ihr Benchmark werden nicht gebaut (tools/deps.sh installiert es)")
    return()
endif()

add_executable(firmata_board_sim ${CMAKE_CURRENT_LIST_DIR}/BoardSim.cpp)
# simavr's headers are C with GNU extensions
target_include_directories(firmata_board_sim SYSTEM PRIVATE ${QUENDRIX_SIMAVR_INCLUDE} ${QUENDRIX_UART_PTY_INCLUDE})
target_link_libraries(firmata_board_sim PRIVATE ${QUENDRIX_SIMAVRPARTS} ${QUENDRIX_SIMAVR} util pthread)

