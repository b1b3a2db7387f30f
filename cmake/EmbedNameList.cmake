# Run as a script (cmake -P): turns a text file of names, one a line, into a C++
# source defining one array of texts.
#   INPUT           the text file (UTF-8; empty lines are skipped)
#   OUTPUT          the C++ file to write
#   SYMBOL          the array's name
#   EXPECTED_COUNT  the number of names the program needs; any other count fails the build

file(READ "${INPUT}" text)
string(REPLACE "\r" "" text "${text}")

if(text MATCHES ";")
    message(FATAL_ERROR "${INPUT}: names may not contain ';'")
endif()

string(REPLACE "\n" ";" lines "${text}")
set(entries "")
set(count 0)

foreach(line IN LISTS lines)
    string(STRIP "${line}" name)
    if(name STREQUAL "")
        continue()
    endif()
    string(REPLACE "\\" "\\\\" name "${name}")
    string(REPLACE "\"" "\\\"" name "${name}")
    string(APPEND entries "    \"${name}\",\n")
    math(EXPR count "${count} + 1")
endforeach()

if(NOT count EQUAL EXPECTED_COUNT)
    message(FATAL_ERROR "${INPUT}: ${count} names, ${EXPECTED_COUNT} expected")
endif()

file(WRITE "${OUTPUT}"
    "// Generated from ${INPUT}; edit that file, not this one.\n"
    "extern const char* const ${SYMBOL}[${count}];\n"
    "const char* const ${SYMBOL}[${count}] = {\n${entries}};\n")
