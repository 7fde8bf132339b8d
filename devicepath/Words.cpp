// The packed-word lookups and the word lists that parsers and printers share.
#include "devicepath/Words.h"

#include "devicepath/Scanners.h"

// Each entry is a word, its NUL and one value unit; the literal's own closing NUL then reads as an
// empty word and ends the list.
alignas(CHAR16) const CHAR16 BbsDeviceTypeWords[] =
    u"Floppy\0\x01"
    u"HD\0\x02"
    u"CDROM\0\x03"
    u"PCMCIA\0\x04"
    u"USB\0\x05"
    u"Network\0\x06";
alignas(CHAR16) const CHAR16 Ipv6OriginWords[] =
    u"Static\0\x00"
    u"StatelessAutoConfigure\0\x01"
    u"StatefulAutoConfigure\0\x02";
alignas(CHAR16) const CHAR16 FlowControlWords[] =
    u"None\0\x00"
    u"Hardware\0\x01"
    u"XonXoff\0\x02";
alignas(CHAR16) const CHAR16 UartStopBitsWords[] =
    u"D\0\x00"
    u"1\0\x01"
    u"1.5\0\x02"
    u"2\0\x03";

bool FindParamWord(const CHAR16* Words, const CHAR16* Text, uint16_t* Value) {
  // Each pass leaves W on the word's value unit; the loop steps over it.
  for (const CHAR16* W = Words; *W != 0; W++) {
    const CHAR16* T = Text;
    while (*T != 0 && *T == *W) {
      T++;
      W++;
    }
    // Equal only when both sides stopped at their NULs: "1" against "1.5" compares NUL with '.'
    // and fails.
    bool Match = *T == *W;
    while (*W != 0) {
      W++;
    }
    W++;
    if (Match) {
      *Value = *W;
      return true;
    }
  }
  return false;
}

uint64_t WordOrNumber(const CHAR16* Words, const CHAR16* Text) {
  uint16_t Value = 0;
  // A listed word wins over its numeric reading: with UartStopBitsWords "2" gives 3, while the
  // unlisted "4" is read as the number 4.
  return FindParamWord(Words, Text, &Value) ? Value : NumberFromText(Text);
}

const CHAR16* WordOfValue(const CHAR16* Words, uint32_t Value) {
  while (*Words != 0) {
    const CHAR16* Word = Words;
    while (*Words++ != 0) {
    }
    // Steps past the value even on a mismatch, so a stored 0 is not taken for the list's end.
    if (*Words++ == Value) {
      return Word;
    }
  }
  return nullptr;
}
