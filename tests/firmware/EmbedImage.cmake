# Writes the bytes of Input as a C++ array into Output: cmake -DInput= -DOutput= -P
file(READ "${Input}" Hex HEX)
string(LENGTH "${Hex}" HexLength)
math(EXPR Size "${HexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," Bytes "${Hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " Bytes "${Bytes}")
file(WRITE "${Output}.tmp"
"// Generated from ${Input}.
#include <stdint.h>

extern \"C\" {
extern const uint8_t DriverImageBytes[];
extern const uint64_t DriverImageSize;
alignas(16) const uint8_t DriverImageBytes[${Size}] = {
    ${Bytes}
};
const uint64_t DriverImageSize = ${Size};
}
")
file(RENAME "${Output}.tmp" "${Output}")
