# Writes a header of message constants from a UTF-8 message table:
#   cmake -DTABLE=comp.messages -DOUTPUT=messages.h [-DENCODINGS=sjis|both] -P generate-messages.cmake
#
# A table is UTF-8 text made of these lines:
#   namespace NAME         the C++ namespace of the constants that follow (once, first)
#   // words               a comment, copied into the header
#   kName = "text"         a constant; the lines right below that are only a
#           "more text"    quoted text continue it, and the texts are joined
#   (an empty line)        copied, to keep the groups of the table apart
# Inside the quotes only the escapes \n, \t, \" and \\ are known; any other
# backslash and any bare quote stop the build.
#
# Every text is taken out of the table and its escapes replaced while it is
# still UTF-8 (where no byte of a Japanese character is an ASCII one), then
# converted by the iconv program to CP932, the Shift-JIS of the messages, and
# written into the header as \x escapes, every byte. Converted text is never
# read as source: in Shift-JIS the second byte of a character may be 0x5C, the
# backslash (ソ is 83 5C). A text that does not convert stops the build.
#
# ENCODINGS=sjis (the default): each constant is a char array of the
# Shift-JIS bytes. ENCODINGS=both: each constant is a d88tools::Text
# (tools/common/text.h) holding the Shift-JIS and the UTF-8 bytes, for the
# programs that write in the reader's encoding.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED TABLE OR NOT DEFINED OUTPUT)
    message(FATAL_ERROR "generate-messages.cmake: TABLE and OUTPUT must be given")
endif()
if(NOT DEFINED ENCODINGS)
    set(ENCODINGS sjis)
endif()
if(NOT ENCODINGS STREQUAL "sjis" AND NOT ENCODINGS STREQUAL "both")
    message(FATAL_ERROR "generate-messages.cmake: ENCODINGS is sjis or both, not ${ENCODINGS}")
endif()
find_program(ICONV iconv)
if(NOT ICONV)
    message(FATAL_ERROR "generate-messages.cmake: the iconv program is needed to write the messages")
endif()

# Characters that cannot be in a table stand in for the ones that CMake's
# lists would take apart: ';' separates list items, and '[' ']' keep a ';'
# inside them from doing so.
string(ASCII 1 kSemicolon)
string(ASCII 2 kOpenBracket)
string(ASCII 3 kCloseBracket)
string(ASCII 4 kBackslash)
string(ASCII 5 kQuote)

function(fail line_number what)
    message(FATAL_ERROR "${TABLE}:${line_number}: ${what}")
endfunction()

function(restore text out)
    string(REPLACE "${kSemicolon}" ";" text "${text}")
    string(REPLACE "${kOpenBracket}" "[" text "${text}")
    string(REPLACE "${kCloseBracket}" "]" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The text between the quotes of one line, its escapes replaced.
function(unescape line_number quoted out)
    # Escaped backslashes and quotes stand aside first, so that what is left
    # shows a backslash or a quote of its own.
    string(REPLACE "\\\\" "${kBackslash}" text "${quoted}")
    string(REPLACE "\\\"" "${kQuote}" text "${text}")
    string(REPLACE "\\n" "\n" text "${text}")
    string(REPLACE "\\t" "\t" text "${text}")
    if(text MATCHES "\\\\")
        fail(${line_number} "only \\n, \\t, \\\" and \\\\ may follow a backslash")
    endif()
    if(text MATCHES "\"")
        fail(${line_number} "a quote inside a text must be written \\\"")
    endif()
    string(REPLACE "${kQuote}" "\"" text "${text}")
    string(REPLACE "${kBackslash}" "\\" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A string literal of the bytes given in hex, every byte a \x escape, 20
# bytes to a line.
function(literal hex indent out)
    string(LENGTH "${hex}" length)
    set(result "")
    set(start 0)
    while(start LESS length OR start EQUAL 0)
        string(SUBSTRING "${hex}" ${start} 40 chunk)
        string(REGEX REPLACE "(..)" "\\\\x\\1" chunk "${chunk}")
        if(start GREATER 0)
            string(APPEND result "\n${indent}")
        endif()
        string(APPEND result "\"${chunk}\"")
        math(EXPR start "${start} + 40")
        if(length EQUAL 0)
            break()
        endif()
    endwhile()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(utf8_file "${OUTPUT}.utf8")
set(sjis_file "${OUTPUT}.sjis")

# Appends the constant `name` of `text` (UTF-8) to the header.
function(emit line_number name text)
    file(WRITE "${utf8_file}" "${text}")
    execute_process(COMMAND "${ICONV}" -f UTF-8 -t CP932 "${utf8_file}"
                    OUTPUT_FILE "${sjis_file}"
                    ERROR_VARIABLE error
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        string(STRIP "${error}" error)
        fail(${line_number} "${name} does not convert to Shift-JIS (CP932): ${error}")
    endif()
    file(READ "${sjis_file}" sjis_hex HEX)
    if(ENCODINGS STREQUAL "sjis")
        literal("${sjis_hex}" "    " sjis_literal)
        string(APPEND header "inline constexpr char ${name}[] =\n    ${sjis_literal};\n")
    else()
        file(READ "${utf8_file}" utf8_hex HEX)
        literal("${sjis_hex}" "        " sjis_literal)
        literal("${utf8_hex}" "        " utf8_literal)
        string(APPEND header "inline constexpr d88tools::Text ${name}{\n"
                             "    ${sjis_literal},\n    ${utf8_literal}};\n")
    endif()
    set(header "${header}" PARENT_SCOPE)
endfunction()

file(READ "${TABLE}" content)
string(REPLACE ";" "${kSemicolon}" content "${content}")
string(REPLACE "[" "${kOpenBracket}" content "${content}")
string(REPLACE "]" "${kCloseBracket}" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

get_filename_component(table_name "${TABLE}" NAME)
set(header "// Written by cmake/generate-messages.cmake from ${table_name}: edit the table, not this file.\n#pragma once\n\n")
if(ENCODINGS STREQUAL "both")
    string(APPEND header "#include \"text.h\"\n\n")
endif()
set(namespace "")
set(name "")
set(text "")
set(entry_line 0)
set(line_number 0)
set(names "")
foreach(raw IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    restore("${raw}" line)
    if(name AND line MATCHES "^[ \t]+\"(.*)\"[ \t]*$")
        unescape(${line_number} "${CMAKE_MATCH_1}" more)
        string(APPEND text "${more}")
        string(APPEND header "// ${line}\n")
        continue()
    endif()
    if(name)
        emit(${entry_line} ${name} "${text}")
        set(name "")
    endif()
    if(line MATCHES "^[ \t]*$")
        string(APPEND header "\n")
    elseif(line MATCHES "^[ \t]*//")
        string(APPEND header "${line}\n")
    elseif(line MATCHES "^namespace ([A-Za-z_][A-Za-z0-9_:]*)[ \t]*$")
        if(namespace)
            fail(${line_number} "a table has one namespace")
        endif()
        set(namespace "${CMAKE_MATCH_1}")
        string(APPEND header "namespace ${namespace} {\n")
    elseif(line MATCHES "^(k[A-Za-z0-9_]*)[ \t]*=[ \t]*\"(.*)\"[ \t]*$")
        if(NOT namespace)
            fail(${line_number} "the namespace comes before the first text")
        endif()
        set(name "${CMAKE_MATCH_1}")
        if(name IN_LIST names)
            fail(${line_number} "${name} is in the table twice")
        endif()
        list(APPEND names ${name})
        set(entry_line ${line_number})
        unescape(${line_number} "${CMAKE_MATCH_2}" text)
        string(APPEND header "// ${line}\n")
    else()
        fail(${line_number} "neither a comment, a namespace nor kName = \"text\": ${line}")
    endif()
endforeach()
if(name)
    emit(${entry_line} ${name} "${text}")
endif()
if(NOT namespace)
    fail(${line_number} "a table needs a namespace")
endif()
string(APPEND header "\n}  // namespace ${namespace}\n")
file(REMOVE "${utf8_file}" "${sjis_file}")
file(WRITE "${OUTPUT}" "${header}")
