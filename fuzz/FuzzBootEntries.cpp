// The tool's load-option and variable reader. After an optional pool-failure prefix: a
// mode byte (bits 0 and 1: a load option decoded from bytes, one variable file read by
// name, a whole efivarfs directory, or one entry file; bit 2 display only, bit 3 no
// shortcuts, bit 4 every kind of entry), then for a variable a byte naming it and its
// kind, and for a directory records of a name byte, a 16-bit length and that many
// bytes. A file holds the attribute word and the data, as efivarfs gives them. The JSON
// must be valid UTF-8 JSON and the text valid UTF-8 without control characters other
// than tab and line feed; a refused allocation changes nothing unless it is handed out,
// and nothing leaks.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz/FuzzJson.h"
#include "fuzz/FuzzSupport.h"
#include "tools/boot/BootEntries.h"
#include "tools/reader/ToolText.h"

namespace {

std::string* Directory;

const char* const Names[] = {
    "Boot0000",  "Boot0001",    "BootFFFF", "Boot000a",  "Driver0000",  "SysPrep0001",  "PlatformRecovery0000",
    "BootOrder", "BootCurrent", "BootNext", "Timeout",   "DriverOrder", "SysPrepOrder", "ConIn",
    "ConOut",    "ErrOut",      "ConInDev", "ConOutDev", "ErrOutDev",   "Boot00G0",     "Other",
};
constexpr size_t NameCount = sizeof(Names) / sizeof(Names[0]);
const VariableKind Kinds[] = {VariableKind::FromName, VariableKind::LoadOption, VariableKind::DevicePath,
                              VariableKind::Number, VariableKind::NumberList};

std::string FileOf(const char* Name) { return *Directory + "/" + Name + "-" + GlobalVariableGuidText; }

std::vector<std::string>* Written;

void Write(const std::string& Path, const uint8_t* Data, size_t Size) {
  int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(File >= 0);
  FUZZ_CHECK(write(File, Data, Size) == (ssize_t)Size);
  close(File);
  Written->push_back(Path);
}

void RemoveAll() {
  for (const std::string& Path : *Written) {
    unlink(Path.c_str());
  }
  Written->clear();
}

// Text for a terminal or a file: UTF-8, and no control character but tab and line feed.
void CheckText(const std::string& Text) {
  FUZZ_CHECK(IsValidUtf8(Text));
  uint32_t C;
  for (size_t At = 0; At < Text.size(); At += Utf8SequenceAt(Text, At, &C)) {
    Utf8SequenceAt(Text, At, &C);
    FUZZ_CHECK(C == '\t' || C == '\n' || (C >= 0x20 && C != 0x7F && (C < 0x80 || C > 0x9F)));
  }
}

void CheckJson(const std::string& Json) {
  JsonChecker Checker(Json);
  if (!Checker.Check()) {
    std::fprintf(stderr, "not JSON: %s\n%s\n", Checker.Error.c_str(), Json.c_str());
    std::abort();
  }
}

struct Outputs {
  std::string Json, Text;
};

Outputs Run(uint8_t Mode, const uint8_t* Data, size_t Size) {
  PathStyle Style;
  Style.DisplayOnly = (Mode & 4) != 0;
  Style.AllowShortcuts = (Mode & 8) == 0;
  Outputs Out;
  switch (Mode & 3) {
    case 0: {
      LoadOptionView View = DecodeLoadOption("Boot0000", std::vector<uint8_t>(Data, Data + Size), Style);
      Out.Json = EntryJson(View, "");
      Out.Text = EntryText(View);
      break;
    }
    case 1: {
      uint8_t Which = Size > 0 ? Data[0] : 0;
      const char* Name = Names[Which % NameCount];
      Write(FileOf(Name), Data + (Size > 0), Size - (Size > 0));
      VariableView View = ReadVariable(Name, *Directory, Kinds[(Which / NameCount) % 5], Style);
      // As the tool does: a view is shown when it was read, or when a load option got as
      // far as its attributes; otherwise only its error is.
      if (View.Ok || (View.Kind == VariableKind::LoadOption && View.Option.HaveAttributes)) {
        Out.Json = VariableJson(View);
        Out.Text = VariableText(View);
      } else {
        FUZZ_CHECK(!View.Error.empty());
        Out.Json = JsonString(View.Error);
        Out.Text = EscapeForTerminal(View.Error) + "\n";
      }
      break;
    }
    case 2: {
      for (size_t At = 0; At + 3 <= Size;) {
        size_t Length = Data[At + 1] | Data[At + 2] << 8;
        Length = Length < Size - At - 3 ? Length : Size - At - 3;
        Write(FileOf(Names[Data[At] % NameCount]), Data + At + 3, Length);
        At += 3 + Length;
      }
      BootListing Listing = ReadBootEntries(*Directory, (Mode & 16) != 0, Style);
      Out.Json = ListingJson(Listing);
      Out.Text = ListingText(Listing);
      break;
    }
    default: {
      Write(FileOf("Boot0001"), Data, Size);
      LoadOptionView View = ReadBootEntryFile(FileOf("Boot0001"), Style);
      Out.Json = EntryJson(View, "");
      Out.Text = EntryText(View);
      break;
    }
  }
  RemoveAll();
  return Out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  const char* Base = std::getenv("TMPDIR");
  std::string Template = std::string(Base != nullptr && *Base != 0 ? Base : "/tmp") + "/fuzz-boot-XXXXXX";
  std::vector<char> Path(Template.begin(), Template.end());
  Path.push_back(0);
  FUZZ_CHECK(mkdtemp(Path.data()) != nullptr);
  Directory = new std::string(Path.data());
  Written = new std::vector<std::string>;
  std::atexit([] { rmdir(Directory->c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  uint8_t FailAt = TakePoolFailure(&Data, &Size);
  if (Size < 1) {
    return 0;
  }
  uint8_t Mode = Data[0];
  PoolLeakGuard Guard;
  Outputs Clean = Run(Mode, Data + 1, Size - 1);
  CheckJson(Clean.Json);
  CheckText(Clean.Text);
  if (FailAt != 0) {
    PoolFailure Failure(FailAt);
    Outputs Armed = Run(Mode, Data + 1, Size - 1);
    bool Hit = Failure.Disarm();
    CheckJson(Armed.Json);
    CheckText(Armed.Text);
    FUZZ_CHECK(Hit || (Armed.Json == Clean.Json && Armed.Text == Clean.Text));
  }
  return 0;
}
