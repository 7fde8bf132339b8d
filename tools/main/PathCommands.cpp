// The path commands, parse, print, explain and canon: one path from the operand, or
// with --lines each line of the input, read and written a line at a time.
#include "tools/main/PathCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "devicepath/core/Pool.h"
#include "tools/boot/Files.h"
#include "tools/boot/Output.h"
#include "tools/reader/PathPrint.h"
#include "tools/reader/PathText.h"
#include "tools/reader/ToolText.h"

namespace {

// Input beyond this is not a device path anyone wrote; stop instead of reading forever.
constexpr size_t MaxInputSize = 256u << 20;

// The operand itself, or standard input for '-'.
bool OperandText(const Options& Opts, std::string* Text) {
  std::string Error;
  if (Opts.Operands[0] != "-") {
    *Text = Opts.Operands[0];
    return true;
  }
  if (!ReadDescriptor(STDIN_FILENO, MaxInputSize, Text, &Error)) {
    Complain("standard input: " + Error);
    return false;
  }
  return true;
}

// Removes the blanks and line ends around the text, in place: a large input is not copied.
void Trim(std::string* Text) {
  const char* Blanks = " \t\r\n";
  size_t Last = Text->find_last_not_of(Blanks);
  Text->erase(Last == std::string::npos ? 0 : Last + 1);
  Text->erase(0, std::min(Text->find_first_not_of(Blanks), Text->size()));
}

// One path's input and where its messages say it came from: "" for the operand,
// "line N: " for a line of --lines.
struct PathInput {
  std::string Text;
  std::string Where;
};

// One of the header lines `efibootmgr -v` prints before its entries: BootCurrent: XXXX,
// BootNext: XXXX, Timeout: N seconds, BootOrder: XXXX,YYYY. Its name and the line with
// the numbers in upper case, or false for any other text.
bool EfibootmgrHeader(const std::string& Text, std::string* Name, std::string* Shown) {
  if (Text.empty() || (Text[0] != 'B' && Text[0] != 'T')) {
    return false;
  }
  auto Numbers = [](const std::string& List, bool Several, std::string* Upper) {
    for (size_t Start = 0;; Start += 5) {
      if (List.size() < Start + 4) {
        return false;
      }
      for (size_t I = Start; I < Start + 4; I++) {
        if (!std::isxdigit((unsigned char)List[I])) {
          return false;
        }
        *Upper += (char)std::toupper((unsigned char)List[I]);
      }
      if (List.size() == Start + 4) {
        return true;
      }
      if (!Several || List[Start + 4] != ',') {
        return false;
      }
      *Upper += ',';
    }
  };
  for (const char* Header : {"BootCurrent", "BootNext", "BootOrder", "Timeout"}) {
    std::string Prefix = std::string(Header) + ": ";
    if (Text.compare(0, Prefix.size(), Prefix) != 0) {
      continue;
    }
    std::string Value = Text.substr(Prefix.size());
    std::string Upper;
    bool Ok;
    if (Prefix[0] == 'T') {
      size_t Digits = Value.find_first_not_of("0123456789");
      Ok = Digits != 0 && Digits != std::string::npos && Digits <= 5 &&
           (Value.compare(Digits, std::string::npos, " seconds") == 0 ||
            Value.compare(Digits, std::string::npos, " second") == 0);
      Upper = Value;
    } else {
      Ok = Numbers(Value, Prefix == "BootOrder: ", &Upper);
    }
    if (Ok) {
      *Name = Header;
      *Shown = Prefix + Upper;
    }
    return Ok;
  }
  return false;
}

// A header line of efibootmgr's, never read as a path: shown (canon) and noted, with
// --lines passed through; false, for parse without --lines, with the error reported.
bool HeaderLine(const Options& Opts, const PathInput& Input, bool Canon) {
  std::string Text = Input.Text;
  Trim(&Text);
  std::string Name;
  std::string Shown;
  if (!EfibootmgrHeader(Text, &Name, &Shown)) {
    return false;
  }
  if (Canon) {
    WriteOut((Opts.Lines ? Text : Shown) + "\n");
  } else if (Opts.Lines) {
    WriteOut("\n");
  }
  Complain("note: " + Input.Where + "efibootmgr's " + Name + " line, not a path" +
           (!Opts.Lines ? ""
            : Canon     ? ": passed through"
                        : ": an empty line for it"));
  return true;
}

// The path's text, read as the options say; false with the error reported.
bool ReadPath(const Options& Opts, PathInput* Input, bool Notes, TextReading* Reading) {
  std::u16string Text;
  size_t Bad = 0;
  Trim(&Input->Text);
  bool Valid = Utf8ToUtf16(Input->Text, &Text, &Bad);
  std::string().swap(Input->Text);
  if (!Valid) {
    Complain(Input->Where + "byte " + std::to_string(Bad) + " of the text: not valid UTF-8");
    return false;
  }
  // A canonical text, the usual one, reads as the library reads it, with nothing to
  // note: the strict reading would give the same bytes and find nothing to say.
  if (!Opts.Lenient && !Opts.Node && !Opts.Efibootmgr && !Opts.Line) {
    EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
    uint64_t Size = 0;
    CanonicalReading Canonical = ReadCanonicalPath(Text.data(), Text.size(), &Path, &Size);
    if (Canonical == CanonicalReading::Taken) {
      *Reading = TextReading();
      Reading->Ok = true;
      Reading->Bytes.assign((const uint8_t*)Path, (const uint8_t*)Path + Size);
      PoolFree(Path);
      return true;
    }
  }
  TextOptions Read;
  Read.Lenient = Opts.Lenient;
  Read.NodeOnly = Opts.Node;
  Read.Efibootmgr = Opts.Efibootmgr;
  Read.Line = Opts.Line;
  Read.Notes = Notes;
  *Reading = ReadPathText(std::move(Text), Read);
  if (!Reading->Ok) {
    Complain(Input->Where + Reading->Error);
    return false;
  }
  const EntryLine& Line = Reading->Line;
  if (Line.Present) {
    Complain("note: " + Input->Where + "efibootmgr line: " + Line.Name + (Line.Active ? ", active" : ", inactive") +
             ", label \"" + Line.Label + "\"");
    if (Line.HaveOptionalData) {
      Complain("note: " + Input->Where + "efibootmgr line: the entry's optional data, not part of the path: \"" +
               Line.OptionalData + "\"");
    }
  }
  return true;
}

// The operand's hex (or, with --raw-input, the file's bytes).
bool ReadPathBytes(const Options& Opts, const char* Command, std::vector<uint8_t>* Bytes, int* Exit) {
  *Exit = ExitRejected;
  if (Opts.HaveRawInput) {
    if (!Opts.Operands.empty()) {
      *Exit = Usage("give either HEX or --raw-input FILE, not both", Command);
      return false;
    }
    std::string Data;
    std::string Error;
    bool Read = Opts.RawInput == "-" ? ReadDescriptor(STDIN_FILENO, MaxInputSize, &Data, &Error)
                                     : ReadRegularFile(Opts.RawInput, MaxInputSize, Links::Follow, &Data, &Error);
    if (!Read) {
      Complain(Opts.RawInput == "-" ? "standard input: " + Error : Error);
      return false;
    }
    Bytes->assign(Data.begin(), Data.end());
    return true;
  }
  if (Opts.Operands.empty()) {
    *Exit = Usage("missing HEX (or - for standard input, or --raw-input FILE)", Command);
    return false;
  }
  std::string Hex;
  if (!OperandText(Opts, &Hex)) {
    return false;
  }
  std::string Error;
  if (!HexToBytes(Hex, Bytes, &Error)) {
    Complain("hex input: " + Error);
    return false;
  }
  return true;
}

// A path's bytes from its hex; false with the error reported.
bool HexPath(const PathInput& Input, std::vector<uint8_t>* Bytes) {
  std::string Error;
  if (!HexToBytes(Input.Text, Bytes, &Error)) {
    Complain(Input.Where + "hex input: " + Error);
    return false;
  }
  return true;
}

bool ParseOne(const Options& Opts, PathInput* Input) {
  if (HeaderLine(Opts, *Input, false)) {
    // Alone it is no path to convert; among --lines it has its empty line.
    if (!Opts.Lines) {
      Complain(Input->Where + "nothing to convert: devpath canon shows the line");
    }
    return Opts.Lines;
  }
  TextReading Parsed;
  if (!ReadPath(Opts, Input, false, &Parsed)) {
    return false;
  }
  if (Opts.Raw) {
    WriteOut((const char*)Parsed.Bytes.data(), Parsed.Bytes.size());
  } else {
    // In pieces: a large path's hex is not held whole.
    for (size_t At = 0; At < Parsed.Bytes.size(); At += 1 << 16) {
      size_t Count = std::min(Parsed.Bytes.size() - At, (size_t)1 << 16);
      WriteOut(BytesToHex(Parsed.Bytes.data() + At, Count));
    }
    WriteOut("\n");
  }
  for (const std::string& Note : Parsed.Notes) {
    Complain("note: " + Input->Where + Note);
  }
  return true;
}

// Prints the path to standard output with its notes; with --exact a text that would
// not read back is refused, and nothing is printed.
bool PrintChecked(const std::vector<uint8_t>& Bytes, const Options& Opts, bool Canonical, const std::string& Where,
                  const std::vector<std::string>& ReadingNotes = {}) {
  PrintOptions Print;
  Print.NodeOnly = Opts.Node;
  Print.DisplayOnly = !Canonical && Opts.DisplayOnly;
  Print.AllowShortcuts = Canonical || !Opts.NoShortcuts;
  Print.Escaped = StandardOutputIsTerminal();
  // Canon's text was read back as it was read.
  Print.Check = !Canonical;
  if (Opts.Exact && Print.Check) {
    PrintResult Checked = PrintPath(Bytes, Print, nullptr);
    if (!Checked.Ok || !Checked.Notes.empty()) {
      for (const std::string& Note : Checked.Notes) {
        Complain(Where + Note);
      }
      if (!Checked.Ok) {
        Complain(Where + Checked.Error);
      }
      return false;
    }
    Print.Check = false;
  }
  // The text is written as it is printed, once: the checks have all been made on the
  // whole path before any of it is given.
  PrintResult Printed = PrintPath(Bytes, Print, [](const std::string& Text) { WriteOut(Text); });
  if (!Printed.Ok) {
    Complain(Where + Printed.Error);
    return false;
  }
  WriteOut("\n");
  for (const std::string& Note : ReadingNotes) {
    Complain("note: " + Where + Note);
  }
  for (const std::string& Note : Printed.Notes) {
    Complain("note: " + Where + Note);
  }
  if (!Opts.Node && Printed.PathSize < Bytes.size()) {
    Complain("note: " + Where + "the " + std::to_string(Bytes.size() - Printed.PathSize) + " bytes from offset " +
             std::to_string(Printed.PathSize) + " follow the end node and are not printed");
  }
  return true;
}

bool PrintOne(const Options& Opts, PathInput* Input) {
  std::vector<uint8_t> Bytes;
  return HexPath(*Input, &Bytes) && PrintChecked(Bytes, Opts, false, Input->Where);
}

bool ExplainBytes(const Options& Opts, const std::vector<uint8_t>& Bytes, const std::string& Where) {
  PrintOptions Print;
  Print.DisplayOnly = Opts.DisplayOnly;
  Print.AllowShortcuts = !Opts.NoShortcuts;
  Print.Escaped = StandardOutputIsTerminal();
  PrintResult Explained = ExplainPath(Bytes, Print, [](const std::string& Text) { WriteOut(Text); });
  if (!Explained.Ok) {
    Complain(Where + Explained.Error);
    return false;
  }
  return true;
}

bool ExplainOne(const Options& Opts, PathInput* Input) {
  std::vector<uint8_t> Bytes;
  return HexPath(*Input, &Bytes) && ExplainBytes(Opts, Bytes, Input->Where);
}

bool CanonOne(const Options& Opts, PathInput* Input) {
  if (HeaderLine(Opts, *Input, true)) {
    return true;
  }
  TextReading Parsed;
  if (!ReadPath(Opts, Input, true, &Parsed)) {
    return false;
  }
  if (Opts.Exact && !Parsed.ReadBackProblems.empty()) {
    for (const std::string& Problem : Parsed.ReadBackProblems) {
      Complain(Input->Where + Problem);
    }
    return false;
  }
  std::vector<std::string> Notes = Parsed.Notes;
  for (const std::string& Problem : Parsed.ReadBackProblems) {
    Notes.push_back(Problem);
  }
  std::vector<uint8_t> Bytes = std::move(Parsed.Bytes);
  Parsed = TextReading();
  return PrintChecked(Bytes, Opts, true, Input->Where, Notes);
}

// The longest line --lines reads: the text of any path within the library's 1 MiB
// limit, as hex with blanks or as text, fits.
constexpr size_t MaxLineSize = 8u << 20;

// --lines: each line of the input is a path of its own, converted by One; a line in
// error still has its place in the output, so that output lines match input lines.
// Standard input is read and written a line at a time: memory follows the longest
// line, not the input, and the first line's output comes before the input ends.
int RunLines(const Options& Opts, const char* Command, bool (*One)(const Options&, PathInput*)) {
  if (Opts.Raw || Opts.HaveRawInput) {
    return Usage(std::string(Opts.Raw ? "--raw" : "--raw-input") + " goes with one path, not --lines", Command);
  }
  const bool Listing = One == ExplainOne;
  bool AllConverted = true;
  uint64_t Number = 0;
  auto Convert = [&](std::string Text, bool TooLong) {
    PathInput Line = {std::move(Text), "line " + std::to_string(++Number) + ": "};
    bool Converted = !TooLong && One(Opts, &Line);
    if (TooLong) {
      Complain(Line.Where + "longer than " + std::to_string(MaxLineSize >> 20) + " MiB, not read");
    }
    AllConverted = AllConverted && Converted;
    // A listing ends with an empty line, and a line in error gives one.
    if (Listing || !Converted) {
      WriteOut("\n");
    }
  };
  const std::string& Operand = Opts.Operands[0];
  if (Operand != "-") {
    for (size_t Start = 0; Start < Operand.size();) {
      size_t End = std::min(Operand.find('\n', Start), Operand.size());
      Convert(Operand.substr(Start, End - Start), false);
      Start = End + 1;
    }
    return AllConverted ? ExitOk : ExitRejected;
  }
  std::string Line;
  bool TooLong = false;
  std::vector<char> Chunk(1 << 16);
  for (;;) {
    ssize_t Got = read(STDIN_FILENO, Chunk.data(), Chunk.size());
    if (Got < 0 && errno == EINTR) {
      continue;
    }
    if (Got < 0) {
      Complain(std::string("standard input: ") + std::strerror(errno));
      return ExitRejected;
    }
    if (Got == 0) {
      break;
    }
    const char* At = Chunk.data();
    const char* Past = At + Got;
    while (At < Past) {
      const char* Break = (const char*)std::memchr(At, '\n', (size_t)(Past - At));
      const char* End = Break != nullptr ? Break : Past;
      if (!TooLong && Line.size() + (size_t)(End - At) > MaxLineSize) {
        TooLong = true;
        std::string().swap(Line);
      }
      if (!TooLong) {
        Line.append(At, End);
      }
      if (Break == nullptr) {
        break;
      }
      At = Break + 1;
      Convert(std::move(Line), TooLong);
      Line.clear();
      TooLong = false;
    }
  }
  if (!Line.empty() || TooLong) {
    Convert(std::move(Line), TooLong);
  }
  return AllConverted ? ExitOk : ExitRejected;
}

}  // namespace

int RunParse(const Options& Opts) {
  if (Opts.Operands.empty()) {
    return Usage("missing TEXT (or - for standard input)", "parse");
  }
  if (Opts.Force && !Opts.Raw) {
    return Usage("--force goes with --raw", "parse");
  }
  if (Opts.Lines) {
    return RunLines(Opts, "parse", ParseOne);
  }
  if (Opts.Raw && !Opts.Force && isatty(STDOUT_FILENO)) {
    return Usage("refusing to write binary to a terminal: redirect the output, or add --force", "parse");
  }
  PathInput Input;
  if (!OperandText(Opts, &Input.Text)) {
    return ExitRejected;
  }
  return ParseOne(Opts, &Input) ? ExitOk : ExitRejected;
}

int RunPrint(const Options& Opts) {
  if (Opts.Lines) {
    if (Opts.Operands.empty() && !Opts.HaveRawInput) {
      return Usage("missing HEX (or - for standard input)", "print");
    }
    return RunLines(Opts, "print", PrintOne);
  }
  std::vector<uint8_t> Bytes;
  int Exit;
  if (!ReadPathBytes(Opts, "print", &Bytes, &Exit)) {
    return Exit;
  }
  return PrintChecked(Bytes, Opts, false, "") ? ExitOk : ExitRejected;
}

int RunExplain(const Options& Opts) {
  if (Opts.Lines) {
    if (Opts.Operands.empty() && !Opts.HaveRawInput) {
      return Usage("missing HEX (or - for standard input)", "explain");
    }
    return RunLines(Opts, "explain", ExplainOne);
  }
  std::vector<uint8_t> Bytes;
  int Exit;
  if (!ReadPathBytes(Opts, "explain", &Bytes, &Exit)) {
    return Exit;
  }
  return ExplainBytes(Opts, Bytes, "") ? ExitOk : ExitRejected;
}

int RunCanon(const Options& Opts) {
  if (Opts.Operands.empty()) {
    return Usage("missing TEXT (or - for standard input)", "canon");
  }
  if (Opts.Lines) {
    return RunLines(Opts, "canon", CanonOne);
  }
  PathInput Input;
  if (!OperandText(Opts, &Input.Text)) {
    return ExitRejected;
  }
  return CanonOne(Opts, &Input) ? ExitOk : ExitRejected;
}
