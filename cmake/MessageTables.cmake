# d88_message_table(TARGET TABLE HEADER [BOTH]): the header HEADER of the
# message constants of the UTF-8 table TABLE (relative to the current source
# directory), written into the build directory by
# cmake/generate-messages.cmake whenever the table or the script changes, and
# put on TARGET's include path (and on that of everything linking it). With
# BOTH each constant holds the Shift-JIS and the UTF-8 text (a
# d88tools::Text); otherwise it is the Shift-JIS bytes alone.
set(D88_GENERATE_MESSAGES ${CMAKE_CURRENT_LIST_DIR}/generate-messages.cmake)

function(d88_message_table target table header)
    cmake_parse_arguments(M "BOTH" "" "" ${ARGN})
    set(encodings sjis)
    if(M_BOTH)
        set(encodings both)
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/messages)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${table})
    add_custom_command(
        OUTPUT ${dir}/${header}
        COMMAND ${CMAKE_COMMAND} -DTABLE=${source} -DOUTPUT=${dir}/${header}
                -DENCODINGS=${encodings} -P ${D88_GENERATE_MESSAGES}
        DEPENDS ${source} ${D88_GENERATE_MESSAGES}
        COMMENT "Writing the messages of ${table} into ${header}"
        VERBATIM)
    add_custom_target(${target}_messages DEPENDS ${dir}/${header})
    add_dependencies(${target} ${target}_messages)
    target_sources(${target} PRIVATE ${dir}/${header})
    target_include_directories(${target} PUBLIC ${dir})
endfunction()
