// The path commands, parse, print, explain and canon: one path from the operand, or
// with --lines each line of the input. They print through the C API, and so sit above it.
#include "tools/main/PathCommands.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "include/devicepath/devicepath.h"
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

// Writes the text of a path or node already checked whole, as the C API prints it.
bool WriteApiText(const std::vector<uint8_t>& Bytes, uint64_t PathSize, bool Node, const PrintOptions& Print,
                  const std::string& Where) {
  unsigned Flags =
      DP_LENIENT | (Print.DisplayOnly ? DP_DISPLAY_ONLY : 0) | (Print.AllowShortcuts ? 0 : DP_NO_SHORTCUTS);
  char* Text = nullptr;
  dp_error Error = {};
  int Code = Node ? dp_node_to_text(Bytes.data(), Bytes.size(), Flags, &Text, &Error)
                  : dp_to_text(Bytes.data(), PathSize, Flags, &Text, &Error);
  if (Code != 0) {
    Complain(Where + Format("offset %zu: %s", Error.offset, Error.message));
    return false;
  }
  WriteOut(std::string(Text));
  dp_free(Text);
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
  PrintResult Printed;
  if (Print.Escaped) {
    Printed = PrintPath(Bytes, Print, [](const std::string& Text) { WriteOut(Text); });
  } else {
    // The text from the C API; PrintPath keeps the detailed messages and the notes.
    Printed = PrintPath(Bytes, Print, nullptr);
    if (Printed.Ok && !WriteApiText(Bytes, Printed.PathSize, Opts.Node, Print, Where)) {
      return false;
    }
  }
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

// --lines: each line of the input is a path of its own, converted by One; a line in
// error still has its place in the output, so that output lines match input lines.
int RunLines(const Options& Opts, const char* Command, bool (*One)(const Options&, PathInput*)) {
  if (Opts.Raw || Opts.HaveRawInput) {
    return Usage(std::string(Opts.Raw ? "--raw" : "--raw-input") + " goes with one path, not --lines", Command);
  }
  std::string Input;
  if (!OperandText(Opts, &Input)) {
    return ExitRejected;
  }
  const bool Listing = One == ExplainOne;
  bool AllConverted = true;
  uint64_t Number = 0;
  for (size_t Start = 0; Start < Input.size();) {
    size_t End = std::min(Input.find('\n', Start), Input.size());
    PathInput Line = {Input.substr(Start, End - Start), "line " + std::to_string(++Number) + ": "};
    Start = End + 1;
    bool Converted = One(Opts, &Line);
    AllConverted = AllConverted && Converted;
    // A listing ends with an empty line, and a line in error gives one.
    if (Listing || !Converted) {
      WriteOut("\n");
    }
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
