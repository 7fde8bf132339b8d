// Optional data's kind guessed from its form.
#include "tools/boot/OptionalData.h"

#include <cstring>

#include "devicepath/core/Bytes.h"
#include "devicepath/core/Node.h"
#include "tools/reader/ToolText.h"

namespace {

// Windows Boot Manager's entries carry "WINDOWS\0", a 32-bit revision, the structure's
// length and the offset of its text, then that text: UCS-2 "BCDOBJECT={GUID}".
constexpr char WindowsSignature[8] = {'W', 'I', 'N', 'D', 'O', 'W', 'S', 0};
// The 8-byte signature and three 32-bit fields make 8 + 3 * 4 = 20, so the text is read from byte
// 20 on.
constexpr size_t WindowsHeaderSize = 20;

// Refuses control characters (below 0x20, and 0x7F to 0x9F) and surrogates, so each unit that
// passes is a whole character and Utf16ToUtf8 never gets half of a pair.
bool Printable(char16_t C) { return C >= 0x20 && !(C >= 0x7F && C < 0xA0) && !(C >= 0xD800 && C < 0xE000); }

// Gives "revision 1, BCDOBJECT={...}", only "revision 1" when there is no readable text, or ""
// when the data ends before the revision's last byte, byte 11.
std::string WindowsFields(const std::vector<uint8_t>& Data) {
  if (Data.size() < 12) {
    return "";
  }
  std::string Out = "revision " + std::to_string(ReadU32(&Data[8]));
  std::u16string Text;
  // I + 1 keeps both bytes of a unit inside the data: an odd last byte is left out, and data of 21
  // bytes or fewer gives no text.
  for (size_t I = WindowsHeaderSize; I + 1 < Data.size(); I += 2) {
    char16_t C = (char16_t)ReadU16(&Data[I]);
    if (C == 0) {
      break;
    }
    // Unlike a NUL, which ends the text, an unprintable unit discards what was gathered so far:
    // the bytes are then not taken for text at all.
    if (!Printable(C)) {
      return Out;
    }
    Text.push_back(C);
  }
  return Text.empty() ? Out : Out + ", " + Utf16ToUtf8(Text);
}

// shim's second stage: one path of the partition, "\EFI\debian\grubx64.efi".
bool LooksLikeLoaderPath(const std::string& Text) {
  // Six is the shortest match, "\a.efi", and also keeps the substr below in range. A space, tab or
  // "=" points to arguments rather than a bare path.
  if (Text.size() < 6 || Text[0] != '\\' || Text.find_first_of(" =\t") != std::string::npos) {
    return false;
  }
  std::string End = Text.substr(Text.size() - 4);
  for (char& C : End) {
    C = (char)(C >= 'A' && C <= 'Z' ? C + 32 : C);
  }
  return End == ".efi";
}

}  // namespace

// The order decides: the signature wins over the path's type, and that over the text, so a BBS
// entry whose data reads as text is still Bbs, with Decoded empty. With no match the guess keeps
// its default, Hex.
DataGuess GuessOptionalData(const std::vector<uint8_t>& Data, const std::string* Text, const uint8_t* FirstPath,
                            size_t Size) {
  DataGuess Guess;
  if (Data.size() >= sizeof(WindowsSignature) && std::memcmp(Data.data(), WindowsSignature, 8) == 0) {
    Guess.Kind = DataKind::WindowsBcd;
    Guess.Decoded = WindowsFields(Data);
  } else if (FirstPath != nullptr && Size >= 4 && FirstPath[0] == BbsDevicePathType) {
    Guess.Kind = DataKind::Bbs;
  } else if (Text != nullptr) {
    Guess.Kind = LooksLikeLoaderPath(*Text) ? DataKind::LoaderPath : DataKind::CommandLine;
    Guess.Decoded = *Text;
  }
  return Guess;
}

const char* DataKindWord(DataKind Kind) {
  switch (Kind) {
    case DataKind::CommandLine:
      return "command-line";
    case DataKind::LoaderPath:
      return "loader-path";
    case DataKind::WindowsBcd:
      return "windows-bcd";
    case DataKind::Bbs:
      return "bbs";
    case DataKind::Hex:
      break;
  }
  return "hex";
}

const char* DataKindLabel(DataKind Kind) {
  switch (Kind) {
    case DataKind::CommandLine:
      return "text (command line?)";
    case DataKind::LoaderPath:
      return "text (loader path?)";
    case DataKind::WindowsBcd:
      return "WINDOWS (BCD marker?)";
    case DataKind::Bbs:
      return "hex (BBS data?)";
    case DataKind::Hex:
      break;
  }
  return "hex";
}
