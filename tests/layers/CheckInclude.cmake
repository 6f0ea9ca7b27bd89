# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles the one line #include "<HEADER>" against the include root of a
# layer: EXPECT=builds wants it to compile, EXPECT=refused wants it to fail
# because the file is not there for that layer.
file(MAKE_DIRECTORY "${OUT}")
string(MAKE_C_IDENTIFIER "${ROOT}_${HEADER}" name)
set(source "${OUT}/${name}.cpp")
file(WRITE "${source}" "#include \"${HEADER}\"\n")
execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only "-I${ROOT}" "${source}"
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(EXPECT STREQUAL "builds")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${HEADER} should build in ${ROOT}:\n${err}")
    endif()
elseif(rc EQUAL 0 OR NOT err MATCHES "No such file")
    message(FATAL_ERROR "${HEADER} should be refused in ${ROOT}:\n${err}")
endif()
