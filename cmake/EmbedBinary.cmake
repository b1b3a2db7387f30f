# Run as a script (cmake -P): turns one binary file into a C++ source defining its bytes.
#   INPUT   the file
#   OUTPUT  the C++ file to write
#   SYMBOL  the array's name; <SYMBOL>Size holds the byte count

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

file(WRITE "${OUTPUT}"
    "// Generated from ${INPUT}.\n"
    "extern const unsigned char ${SYMBOL}[];\n"
    "extern const int ${SYMBOL}Size;\n"
    "const unsigned char ${SYMBOL}[] = { ${bytes} 0 };\n"
    "const int ${SYMBOL}Size = ${size};\n")
