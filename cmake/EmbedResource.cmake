# qm_embed_resource(target symbol file)
#
# Compiles the bytes of `file` into `target` as
#     namespace qm { extern const std::span<const uint8_t> symbol; }
# The source is generated at build time by CMake itself (no other tool) and regenerated whenever the
# file changes. Declare the symbol where it is used with the line above.
#
# The same file, run with `cmake -P`, is the generator: QM_EMBED_INPUT, QM_EMBED_OUTPUT, QM_EMBED_SYMBOL.

if(CMAKE_SCRIPT_MODE_FILE)
    file(READ "${QM_EMBED_INPUT}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR byte_count "${hex_length} / 2")
    if(byte_count EQUAL 0)
        set(body "    0")
    else()
        # Sixteen bytes to a line: "0xAB, " per byte (CMake's regular expressions have no {n}).
        string(REPEAT "[0-9a-f][0-9a-f]" 16 line_pattern)
        string(REGEX REPLACE "(${line_pattern})" "\\1\n" body "${hex}")
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " body "${body}")
        string(REPLACE ", \n" ",\n    " body "${body}")
        set(body "    ${body}")
    endif()
    file(WRITE "${QM_EMBED_OUTPUT}.tmp"
        "// Generated from ${QM_EMBED_INPUT} by EmbedResource.cmake; do not edit.\n"
        "#include <cstdint>\n#include <span>\n\n"
        "namespace qm {\n\nnamespace {\n"
        "alignas(8) const uint8_t kEmbedded_${QM_EMBED_SYMBOL}[] = {\n${body}\n};\n"
        "} // namespace\n\n"
        "extern const std::span<const uint8_t> ${QM_EMBED_SYMBOL};\n"
        "const std::span<const uint8_t> ${QM_EMBED_SYMBOL}(kEmbedded_${QM_EMBED_SYMBOL}, ${byte_count});\n\n"
        "} // namespace qm\n")
    file(RENAME "${QM_EMBED_OUTPUT}.tmp" "${QM_EMBED_OUTPUT}")
    return()
endif()

set(QM_EMBED_RESOURCE_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(qm_embed_resource target symbol file)
    get_filename_component(input "${file}" ABSOLUTE)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -DQM_EMBED_INPUT=${input} -DQM_EMBED_OUTPUT=${output}
                -DQM_EMBED_SYMBOL=${symbol} -P "${QM_EMBED_RESOURCE_SCRIPT}"
        DEPENDS "${input}" "${QM_EMBED_RESOURCE_SCRIPT}"
        COMMENT "Embedding ${file} as qm::${symbol}"
        VERBATIM)
    # A generated array is large and self-contained: keep it out of unity batches.
    set_source_files_properties("${output}" PROPERTIES GENERATED TRUE SKIP_UNITY_BUILD_INCLUSION ON)
    target_sources(${target} PRIVATE "${output}")
endfunction()
