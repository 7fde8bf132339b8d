// Parameter readers shared by the parsers: word tables, where a parameter that equals a
// row's word takes the row's value, and the 64-bit number of a parameter.
#pragma once

#include "devicepath/Scanners.h"

struct ParamWordRow {
  const CHAR16* Word;
  uint16_t Value;
};

// Tables end with a row whose word is null. False when no word equals the text.
inline bool FindParamWord(const ParamWordRow* Table, const CHAR16* Text, uint16_t* Value) {
  for (const ParamWordRow* Row = Table; Row->Word != nullptr; Row++) {
    if (TextEquals(Text, Row->Word)) {
      *Value = Row->Value;
      return true;
    }
  }
  return false;
}

// The row's value when the text is one of the table's words, else the text's number.
inline uint64_t WordOrNumber(const ParamWordRow* Table, const CHAR16* Text) {
  uint16_t Value = 0;
  return FindParamWord(Table, Text, &Value) ? Value : NumberFromText(Text);
}

// Number64FromText as a value.
inline uint64_t Number64Param(const CHAR16* Text) {
  uint64_t Value = 0;
  Number64FromText(Text, &Value);
  return Value;
}
