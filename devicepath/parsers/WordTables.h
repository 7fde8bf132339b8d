// Word tables of the parsers: a parameter that equals a row's word takes the row's value.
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
