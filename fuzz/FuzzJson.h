// A strict checker of JSON text for the tool targets: valid UTF-8 (no overlong forms,
// surrogates or code points past U+10FFFF), no raw control characters in strings,
// escapes that pair their surrogates, numbers and literals as JSON writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The length of the UTF-8 sequence at At, or 0 when it is not valid.
inline size_t Utf8SequenceAt(const std::string& Text, size_t At, uint32_t* CodePoint) {
  const unsigned char* S = (const unsigned char*)Text.data() + At;
  size_t Left = Text.size() - At;
  if (S[0] < 0x80) {
    *CodePoint = S[0];
    return 1;
  }
  size_t Length = S[0] >= 0xF0 ? 4 : S[0] >= 0xE0 ? 3 : S[0] >= 0xC0 ? 2 : 0;
  if (Length == 0 || Length > Left) {
    return 0;
  }
  // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. E2 82 AC gives 2, then 0x82, then 0x20AC.
  uint32_t C = S[0] & (0x7F >> Length);
  for (size_t I = 1; I < Length; I++) {
    if ((S[I] & 0xC0) != 0x80) {
      return 0;
    }
    C = C << 6 | (S[I] & 0x3F);
  }
  // Indexed by length, the smallest code point that needs that many bytes. C0 80 decodes to 0,
  // below 0x80, and is refused as overlong. On a refusal CodePoint is left unwritten.
  static const uint32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (C < Least[Length] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
    return 0;
  }
  *CodePoint = C;
  return Length;
}

inline bool IsValidUtf8(const std::string& Text) {
  uint32_t C;
  for (size_t At = 0; At < Text.size();) {
    size_t N = Utf8SequenceAt(Text, At, &C);
    // Stopping here also keeps the loop finite, since a length of 0 would never advance At.
    if (N == 0) {
      return false;
    }
    At += N;
  }
  return true;
}

// A recursive descent parser with one cursor, At, which moves forward only. A method that returns
// false has recorded the reason through Fail, and its callers just pass the false up. Check does
// not rewind At or clear Error, so each text needs its own checker.
class JsonChecker {
 public:
  explicit JsonChecker(const std::string& Text) : T(Text) {}
  // Whether the whole text is one JSON value with blanks around it; Error says where not.
  bool Check() {
    Blanks();
    if (!Value(0)) {
      return false;
    }
    Blanks();
    return At == T.size() || Fail("text after the value");
  }
  std::string Error;

 private:
  bool Fail(const char* What) {
    // The first failure wins, so the innermost reason survives when a caller fails again on the
    // way out.
    if (Error.empty()) {
      Error = std::string(What) + " at byte " + std::to_string(At);
    }
    return false;
  }
  // The cast keeps bytes from 0x80 up positive, so -1 means only the end of the text and a NUL
  // byte stays distinct from it.
  int Peek() const { return At < T.size() ? (unsigned char)T[At] : -1; }
  void Blanks() {
    while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') {
      At++;
    }
  }
  bool Literal(const char* Word) {
    for (const char* W = Word; *W != 0; W++, At++) {
      if (Peek() != *W) {
        return Fail("bad literal");
      }
    }
    return true;
  }
  bool Digits() {
    if (Peek() < '0' || Peek() > '9') {
      return Fail("digit expected");
    }
    while (Peek() >= '0' && Peek() <= '9') {
      At++;
    }
    return true;
  }
  bool Number() {
    if (Peek() == '-') {
      At++;
    }
    // A leading zero stands alone: in "01" the number ends after the 0, and the caller then
    // refuses the 1.
    if (Peek() == '0') {
      At++;
    } else if (!Digits()) {
      return false;
    }
    if (Peek() == '.') {
      At++;
      if (!Digits()) {
        return false;
      }
    }
    if (Peek() == 'e' || Peek() == 'E') {
      At++;
      if (Peek() == '+' || Peek() == '-') {
        At++;
      }
      if (!Digits()) {
        return false;
      }
    }
    return true;
  }
  bool Hex4(uint32_t* Unit) {
    *Unit = 0;
    for (int I = 0; I < 4; I++, At++) {
      int C = Peek();
      int V = C >= '0' && C <= '9'   ? C - '0'
              : C >= 'a' && C <= 'f' ? C - 'a' + 10
              : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                     : -1;
      if (V < 0) {
        return Fail("bad \\u escape");
      }
      *Unit = *Unit << 4 | (uint32_t)V;
    }
    return true;
  }
  bool String() {
    At++;  // the opening quote
    for (;;) {
      int C = Peek();
      if (C < 0) {
        return Fail("string not closed");
      }
      if (C == '"') {
        At++;
        return true;
      }
      if (C < 0x20) {
        return Fail("raw control character in a string");
      }
      if (C == '\\') {
        At++;
        int E = Peek();
        // At the end of the text E is -1 and At moves one past the size; Peek still answers -1
        // there, and the escape is refused below.
        At++;
        if (E == 'u') {
          uint32_t Unit;
          if (!Hex4(&Unit)) {
            return false;
          }
          if (Unit >= 0xDC00 && Unit <= 0xDFFF) {
            return Fail("low surrogate without a high one");
          }
          if (Unit >= 0xD800 && Unit <= 0xDBFF) {
            uint32_t Low;
            if (Peek() != '\\' || (At++, Peek() != 'u') || (At++, !Hex4(&Low)) || Low < 0xDC00 || Low > 0xDFFF) {
              return Fail("high surrogate without a low one");
            }
          }
        } else if (E != '"' && E != '\\' && E != '/' && E != 'b' && E != 'f' && E != 'n' && E != 'r' && E != 't') {
          return Fail("bad escape");
        }
        continue;
      }
      uint32_t Code;
      size_t N = Utf8SequenceAt(T, At, &Code);
      if (N == 0) {
        return Fail("not UTF-8");
      }
      At += N;
    }
  }
  bool Value(int Depth) {
    // Bounds the recursion on hostile nesting: the outermost value has depth 0, so 65 nested
    // arrays pass and a value inside the 65th fails.
    if (Depth > 64) {
      return Fail("nested too deep");
    }
    int C = Peek();
    if (C == '{' || C == '[') {
      char Close = C == '{' ? '}' : ']';
      At++;
      Blanks();
      if (Peek() == Close) {
        At++;
        return true;
      }
      for (;;) {
        if (C == '{') {
          if (Peek() != '"') {
            return Fail("member name expected");
          }
          // Names are not remembered, so an object that repeats a member name passes.
          if (!String()) {
            return false;
          }
          Blanks();
          if (Peek() != ':') {
            return Fail("':' expected");
          }
          At++;
          Blanks();
        }
        if (!Value(Depth + 1)) {
          return false;
        }
        Blanks();
        if (Peek() == ',') {
          At++;
          Blanks();
          // Going back without testing for Close refuses a trailing comma: "[1,]" fails in Value,
          // and an object fails for want of a name.
          continue;
        }
        if (Peek() == Close) {
          At++;
          return true;
        }
        return Fail("',' or close expected");
      }
    }
    if (C == '"') {
      return String();
    }
    if (C == 't') {
      return Literal("true");
    }
    if (C == 'f') {
      return Literal("false");
    }
    if (C == 'n') {
      return Literal("null");
    }
    if (C == '-' || (C >= '0' && C <= '9')) {
      return Number();
    }
    return Fail("value expected");
  }
  // A reference, not a copy: the text must outlive the checker and stay unchanged during Check.
  const std::string& T;
  size_t At = 0;
};
