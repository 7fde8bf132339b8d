# Writes the bytes of Input as a C++ array into Output, named <Name>Bytes and
# <Name>Size (Name DriverImage when not given): cmake -DInput= -DOutput= [-DName=] -P
if(NOT Name)
  set(Name DriverImage)
endif()
file(READ "${Input}" Hex HEX)
string(LENGTH "${Hex}" HexLength)
math(EXPR Size "${HexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," Bytes "${Hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " Bytes "${Bytes}")
file(WRITE "${Output}.tmp"
"// Generated from ${Input}.
#include <stdint.h>

extern \"C\" {
extern const uint8_t ${Name}Bytes[];
extern const uint64_t ${Name}Size;
alignas(16) const uint8_t ${Name}Bytes[${Size}] = {
    ${Bytes}
};
const uint64_t ${Name}Size = ${Size};
}
")
file(RENAME "${Output}.tmp" "${Output}")
