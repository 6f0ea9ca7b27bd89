# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles a binary file into a target as a constant byte array:
#   quendrix_embed_binary(<target> <file> <symbol>)
# The generated source defines
#   extern const unsigned char <symbol>[];
#   extern const std::size_t <symbol>Size;
# which a hand-written header declares. The bytes are regenerated when the
# file changes. Run as a script (cmake -P) it does the conversion itself.

if(CMAKE_SCRIPT_MODE_FILE)
    file(READ "${INPUT}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    if(size EQUAL 0)
        set(hex "00")  # an array may not be empty
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # 16 bytes a line ("0xNN," is five characters)
    string(REPEAT "." 80 line)
    string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
    string(STRIP "${bytes}" bytes)
    get_filename_component(name "${INPUT}" NAME)
    file(WRITE "${OUTPUT}"
        "// Generated from ${name} by cmake/EmbedBinary.cmake; do not edit.\n"
        "#include <cstddef>\n\n"
        "extern const unsigned char ${SYMBOL}[];\n"
        "extern const std::size_t ${SYMBOL}Size;\n\n"
        "const unsigned char ${SYMBOL}[] = {\n    ${bytes}\n};\n"
        "const std::size_t ${SYMBOL}Size = ${size};\n")
    return()
endif()

set(QUENDRIX_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(quendrix_embed_binary target file symbol)
    get_filename_component(input "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" "-DINPUT=${input}" "-DOUTPUT=${output}" "-DSYMBOL=${symbol}"
                -P "${QUENDRIX_EMBED_SCRIPT}"
        DEPENDS "${input}" "${QUENDRIX_EMBED_SCRIPT}"
        COMMENT "Embedding ${file} as ${symbol}"
        VERBATIM)
    target_sources(${target} PRIVATE "${output}")
endfunction()
