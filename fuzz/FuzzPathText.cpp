// The tool's text and hex input readers in every dialect. After an optional pool-failure
// prefix: a mode byte, then UTF-8 text. Mode bit 0: the hex reader (plain digits, an
// efibootmgr dp: line, an xxd or a hexdump -C dump) instead of the text reader (the
// UTF-8 text form read strictly, or leniently with bit 2; bit 3 one node; bit 4
// efibootmgr's dialect; bit 5 a whole `efibootmgr -v` line; bit 6 notes). Checks: what
// is read is a well-formed path (or node); the hex of what the hex reader read reads
// back alike; the tool's claims hold: a path that prints without a note reads back
// strictly as its bytes, and a reading without read-back problems has a canonical text
// that does; a refused allocation gives a clean error or the same reading; no leak.
#include <string>

#include "devicepath/core/Node.h"
#include "fuzz/FuzzSupport.h"
#include "path/DevicePath.h"
#include "tools/reader/PathPrint.h"
#include "tools/reader/PathText.h"
#include "tools/reader/ToolText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  return 0;
}

namespace {

std::string Show(const std::vector<uint8_t>& Bytes) { return BytesToHex(Bytes.data(), Bytes.size()); }

void CheckWellFormed(const std::vector<uint8_t>& Bytes, bool NodeOnly) {
  const EFI_DEVICE_PATH_PROTOCOL* Path = (const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data();
  if (NodeOnly) {
    uint64_t Offset = 0;
    const EFI_DEVICE_PATH_PROTOCOL* Node;
    FUZZ_CHECK(NextPathNode(Path, Bytes.size(), &Offset, &Node, nullptr) == EFI_SUCCESS && Offset == Bytes.size());
    return;
  }
  uint64_t Size = 0;
  FUZZ_CHECK(DevicePathSize(Path, Bytes.size(), &Size, nullptr) == EFI_SUCCESS && Size == Bytes.size());
}

// The text of Bytes as `devpath print` gives it, and whether it made notes.
std::string Printed(const std::vector<uint8_t>& Bytes, bool NodeOnly, bool Check, bool* Noted) {
  PrintOptions Options;
  Options.NodeOnly = NodeOnly;
  Options.Check = Check;
  std::string Text;
  PrintResult Result = PrintPath(Bytes, Options, [&](const std::string& Piece) { Text += Piece; });
  FUZZ_CHECK(Result.Ok);
  *Noted = !Result.Notes.empty();
  return Text;
}

// The tool's claim: Text, read back strictly, gives Bytes.
void CheckReadsBack(const std::string& Text, const std::vector<uint8_t>& Bytes, bool NodeOnly, const char* Claim) {
  std::u16string Wide;
  size_t Bad = 0;
  FUZZ_CHECK(Utf8ToUtf16(Text, &Wide, &Bad));
  TextOptions Strict;
  Strict.NodeOnly = NodeOnly;
  TextReading Back = ReadPathText(Wide, Strict);
  if (!Back.Ok || Back.Bytes != Bytes) {
    std::fprintf(stderr, "%s, but %s reads back as %s (%s), not %s\n", Claim, Text.c_str(), Show(Back.Bytes).c_str(),
                 Back.Error.c_str(), Show(Bytes).c_str());
    std::abort();
  }
}

void CheckPrints(const std::vector<uint8_t>& Bytes, bool NodeOnly) {
  bool Noted = false;
  std::string Text = Printed(Bytes, NodeOnly, true, &Noted);
  if (!Noted) {
    CheckReadsBack(Text, Bytes, NodeOnly, "printed without a note");
  }
  // explain takes whole paths only.
  if (!NodeOnly) {
    std::string Lines;
    FUZZ_CHECK(ExplainPath(Bytes, PrintOptions(), [&](const std::string& Piece) { Lines += Piece; }).Ok);
  }
}

void HexReader(const std::string& Utf8) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!HexToBytes(Utf8, &Bytes, &Error)) {
    FUZZ_CHECK(!Error.empty());
    return;
  }
  for (const std::string& Hex :
       {BytesToHex(Bytes.data(), Bytes.size()), BytesToSpacedHex(Bytes.data(), Bytes.size())}) {
    std::vector<uint8_t> Again;
    FUZZ_CHECK(HexToBytes(Hex, &Again, &Error) && Again == Bytes);
  }
  PrintOptions Options;
  std::string Text;
  PrintResult Result = PrintPath(Bytes, Options, [&](const std::string& Piece) { Text += Piece; });
  if (Result.Ok) {
    FUZZ_CHECK(Result.PathSize <= Bytes.size());
    std::vector<uint8_t> Path(Bytes.begin(), Bytes.begin() + (long)Result.PathSize);
    CheckPrints(Path, false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  uint8_t FailAt = TakePoolFailure(&Data, &Size);
  if (Size < 1) {
    return 0;
  }
  uint8_t Mode = Data[0];
  std::string Utf8((const char*)Data + 1, Size - 1);
  PoolLeakGuard Guard;
  if (Mode & 1) {
    HexReader(Utf8);
    return 0;
  }
  std::u16string Text;
  size_t Bad = 0;
  if (!Utf8ToUtf16(Utf8, &Text, &Bad)) {
    FUZZ_CHECK(Bad < Utf8.size());
    return 0;
  }
  FUZZ_CHECK(Utf16ToUtf8(Text) == Utf8);
  TextOptions Options;
  Options.Lenient = Mode & 4;
  Options.NodeOnly = Mode & 8;
  Options.Efibootmgr = Mode & 16;
  Options.Line = Mode & 32;
  Options.Notes = Mode & 64;

  TextReading Armed;
  {
    PoolFailure Failure(FailAt);
    Armed = ReadPathText(Text, Options);
    bool Hit = Failure.Disarm();
    TextReading Clean = ReadPathText(Text, Options);
    if (!Hit || Armed.Ok) {
      FUZZ_CHECK(Armed.Ok == Clean.Ok && Armed.Bytes == Clean.Bytes && Armed.Error == Clean.Error);
    } else {
      FUZZ_CHECK(!Armed.Error.empty());
    }
    Armed = Clean;
  }
  if (!Armed.Ok) {
    FUZZ_CHECK(!Armed.Error.empty());
    return 0;
  }
  // One node has no end node, unless a line's dp: bytes, the entry's own, were read instead.
  uint64_t Offset = 0;
  const EFI_DEVICE_PATH_PROTOCOL* Node;
  bool NodeOnly = Options.NodeOnly &&
                  (!Armed.Line.Present || (NextPathNode((const EFI_DEVICE_PATH_PROTOCOL*)Armed.Bytes.data(),
                                                        Armed.Bytes.size(), &Offset, &Node, nullptr) == EFI_SUCCESS &&
                                           Offset == Armed.Bytes.size()));
  CheckWellFormed(Armed.Bytes, NodeOnly);
  if (Options.Notes && !Options.Lenient && Armed.ReadBackProblems.empty()) {
    bool Noted = false;
    CheckReadsBack(Printed(Armed.Bytes, NodeOnly, false, &Noted), Armed.Bytes, NodeOnly,
                   "read without read-back problems");
  }
  CheckPrints(Armed.Bytes, NodeOnly);
  return 0;
}
