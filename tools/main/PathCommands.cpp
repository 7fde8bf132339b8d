// The path commands, parse, print, explain and canon: one path from the operand, or
// with --lines each line of the input, read and written a line at a time; with --json
// each path's result or error as one object (with --lines, one a line).
#include "tools/main/PathCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "devicepath/core/Pool.h"
#include "include/devicepath/devicepath.h"
#include "tools/boot/BootEntries.h"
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

// Removes the blanks and line ends around the text, in place: a large input is not
// copied. The count of bytes removed from its start.
size_t Trim(std::string* Text) {
  const char* Blanks = " \t\r\n";
  size_t Last = Text->find_last_not_of(Blanks);
  Text->erase(Last == std::string::npos ? 0 : Last + 1);
  size_t Lead = std::min(Text->find_first_not_of(Blanks), Text->size());
  Text->erase(0, Lead);
  return Lead;
}

// One path's input and where its messages say it came from: "" for the operand,
// "line N: " for a line of --lines; and, for --json, what its object holds.
struct PathInput {
  std::string Text;
  std::string Where;
  uint64_t Line = 0;         // with --lines, from 1
  size_t Lead = 0;           // bytes of blanks before the text read
  std::string Given;         // with --json, the text read (parse, canon)
  std::string Members;       // the object's members after "ok", each after ",\n  "
  std::string ErrorMembers;  // the error object's: where the fault is and what it is
  std::vector<std::string> Notes;
  std::vector<std::string> Errors;
};

// A note or an error on the path: on standard error after where it came from, and kept
// for its JSON object.
void Note(PathInput* Input, const std::string& Message) {
  Complain("note: " + Input->Where + Message);
  Input->Notes.push_back(Message);
}

void Fault(PathInput* Input, const std::string& Message) {
  Complain(Input->Where + Message);
  Input->Errors.push_back(Message);
}

std::string Member(const char* Name, const std::string& Value) {
  return std::string(",\n  \"") + Name + "\": " + Value;
}

std::string JsonList(const std::vector<std::string>& Items) {
  std::string Out = "[";
  for (size_t I = 0; I < Items.size(); I++) {
    Out += (I == 0 ? "" : ", ") + JsonString(Items[I]);
  }
  return Out + "]";
}

// The words of the faults the C API names (enum dp_fault), as the error object gives them.
const char* const FaultWords[] = {
    "none",
    "invalid-argument",
    "invalid-utf8",
    "nul-in-text",
    "unknown-keyword",
    "unbalanced-parenthesis",
    "empty-node",
    "text-after-node",
    "node-too-long",
    "bad-parameters",
    "end-node-in-text",
    "length-below-four",
    "length-past-end",
    "no-end-node",
    "trailing-bytes",
    "invalid-utf16",
    "option-truncated",
    "description-unterminated",
    "path-list-past-end",
    "path-list-empty",
    "too-large",
    "unsupported",
    "out-of-memory",
    "invalid-parameter",
    "efibootmgr-text",
};
static_assert(sizeof(FaultWords) / sizeof(FaultWords[0]) == DP_FAULT_EFIBOOTMGR_TEXT + 1, "a word for each fault");

std::string FaultMember(int Fault) {
  return Fault >= 0 && (size_t)Fault < sizeof(FaultWords) / sizeof(FaultWords[0])
             ? Member("fault", JsonString(FaultWords[Fault]))
             : "";
}

// The message without its leading "offset N: ", and N; Message itself when it has none.
std::string WithoutOffset(const std::string& Message, bool* Have, uint64_t* Offset) {
  *Have = false;
  size_t Digits = Message.compare(0, 7, "offset ") == 0 ? Message.find_first_not_of("0123456789", 7) : 0;
  if (Digits <= 7 || Digits > 7 + 19 || Message.compare(Digits, 2, ": ") != 0) {
    return Message;
  }
  *Have = true;
  *Offset = std::stoull(Message.substr(7, Digits - 7));
  return Message.substr(Digits + 2);
}

// The byte at which the UTF-16 unit Unit of valid UTF-8 Text begins.
size_t ByteOfUnit(const std::string& Text, uint64_t Unit) {
  size_t At = 0;
  for (uint64_t Units = 0; At < Text.size() && Units < Unit;) {
    unsigned char Lead = (unsigned char)Text[At];
    size_t Size = Lead < 0x80 ? 1 : (Lead & 0xE0) == 0xC0 ? 2 : (Lead & 0xF0) == 0xE0 ? 3 : 4;
    Units += Size == 4 ? 2 : 1;
    At += Size;
  }
  return std::min(At, Text.size());
}

// Where a text that did not convert went wrong, as the C API's detailed reading gives it:
// its offset in bytes of the text as given, the fault, and the parameter at fault.
std::string TextFaultMembers(const Options& Opts, const PathInput& Input, const TextReading& Reading) {
  unsigned Flags = (Opts.Lenient ? DP_LENIENT : 0u) | (Opts.Efibootmgr || Opts.Line ? DP_EFIBOOTMGR : 0u);
  uint8_t* Path = nullptr;
  size_t Size = 0;
  dp_error Error = {};
  dp_error_detail* Detail = nullptr;
  int Code =
      Opts.Node
          ? dp_node_from_text_detailed(Input.Given.data(), Input.Given.size(), Flags, &Path, &Size, &Error, &Detail)
          : dp_from_text_detailed(Input.Given.data(), Input.Given.size(), Flags, &Path, &Size, &Error, &Detail);
  if (Code == 0) {
    // Read otherwise than the tool reads it (a whole efibootmgr line, say): the tool's
    // own offset, in UTF-16 units, counted in bytes.
    dp_free(Path);
    return Member("offset", std::to_string(Input.Lead + ByteOfUnit(Input.Given, Reading.Offset)));
  }
  std::string Members = Member("offset", std::to_string(Input.Lead + Error.offset)) + FaultMember(Error.fault);
  if (Detail != nullptr && Detail->parameter != 0) {
    Members += Member("keyword", JsonString(Detail->keyword)) + Member("parameter", std::to_string(Detail->parameter)) +
               Member("parameterText", JsonString(Detail->parameter_text)) +
               Member("expected", JsonString(Detail->expected));
  }
  dp_free(Detail);
  return Members;
}

// Where bytes that did not print went wrong, as the C API gives it; the tool's own offset
// when the API prints them.
std::string BytesFaultMembers(const Options& Opts, const std::vector<uint8_t>& Bytes, const std::string& Message) {
  static const uint8_t NoBytes = 0;
  char* Text = nullptr;
  dp_error Error = {};
  const uint8_t* Data = Bytes.empty() ? &NoBytes : Bytes.data();
  unsigned Flags = DP_LENIENT | (Opts.DisplayOnly ? DP_DISPLAY_ONLY : 0u) | (Opts.NoShortcuts ? DP_NO_SHORTCUTS : 0u);
  int Code = Opts.Node ? dp_node_to_text(Data, Bytes.size(), Flags, &Text, &Error)
                       : dp_to_text(Data, Bytes.size(), Flags, &Text, &Error);
  std::string Members;
  if (Code == 0) {
    dp_free(Text);
    bool Have = false;
    uint64_t Offset = 0;
    WithoutOffset(Message, &Have, &Offset);
    Members = Have ? Member("offset", std::to_string(Offset)) : "";
  } else {
    Members = Member("offset", std::to_string(Error.offset)) + FaultMember(Error.fault);
  }
  return Members + Member("hex", JsonString(BytesToHex(Bytes.data(), Bytes.size())));
}

// A text that would not read back (--exact): the node's offset where Problem gives it in
// the bytes (print; canon's counts the text's UTF-16 units, and is left to the message).
std::string ReadBackMembers(const std::vector<uint8_t>& Bytes, const std::string& Problem, bool BinaryOffset) {
  bool Have = false;
  uint64_t Offset = 0;
  WithoutOffset(Problem, &Have, &Offset);
  return (Have && BinaryOffset ? Member("offset", std::to_string(Offset)) : "") + Member("fault", "\"read-back\"") +
         Member("hex", JsonString(BytesToHex(Bytes.data(), Bytes.size())));
}

// The object on one line, for JSON Lines: its layout's line breaks and indents go (no
// string holds a line break: JsonString escapes them).
std::string OneLine(const std::string& Json) {
  std::string Out;
  for (size_t I = 0; I < Json.size(); I++) {
    if (Json[I] != '\n') {
      Out += Json[I];
      continue;
    }
    while (I + 1 < Json.size() && Json[I + 1] == ' ') {
      I++;
    }
    if (I + 1 < Json.size() && !Out.empty() && Out.back() != '{' && Out.back() != '[' && Json[I + 1] != '}' &&
        Json[I + 1] != ']') {
      Out += ' ';
    }
  }
  return Out + "\n";
}

// --json: the path's object, its result or its error (the first error, without the
// offset its members give), with --lines on one line.
void GiveJson(const Options& Opts, const char* Command, const PathInput& Input, bool Ok) {
  std::string Line = Opts.Lines ? Member("line", std::to_string(Input.Line)) : "";
  std::string Out;
  if (Ok) {
    Out = "{\n  \"schema\": 1,\n  \"command\": " + JsonString(Command) + ",\n  \"ok\": true" + Line + Input.Members +
          Member("notes", JsonList(Input.Notes)) + "\n}\n";
  } else {
    std::vector<std::string> Messages = Input.Errors;
    for (const std::string& Note : Input.Notes) {
      Messages.push_back("note: " + Note);
    }
    bool Have = false;
    uint64_t Offset = 0;
    std::string Error = Input.Errors.empty() ? "failed" : Input.Errors.front();
    std::string Shorter = WithoutOffset(Error, &Have, &Offset);
    if (Input.ErrorMembers.find("\"offset\"") != std::string::npos) {
      Error = Shorter;
    }
    Out = ErrorJson(Command, ExitRejected, Error, Messages, Line + Input.ErrorMembers);
  }
  WriteOut(Opts.Lines ? OneLine(Out) : Out);
}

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
bool HeaderLine(const Options& Opts, PathInput* Input, bool Canon) {
  std::string Text = Input->Text;
  Trim(&Text);
  std::string Name;
  std::string Shown;
  if (!EfibootmgrHeader(Text, &Name, &Shown)) {
    return false;
  }
  if (Opts.Json) {
    Input->Members = Member("text", JsonString(!Canon       ? Text
                                               : Opts.Lines ? Text
                                                            : Shown)) +
                     Member("hex", "null") + Member("efibootmgrHeader", JsonString(Name));
  } else if (Canon) {
    WriteOut((Opts.Lines ? Text : Shown) + "\n");
  } else if (Opts.Lines) {
    WriteOut("\n");
  }
  Note(Input, "efibootmgr's " + Name + " line, not a path" +
                  (!Opts.Lines ? ""
                   : Canon     ? ": passed through"
                   : Opts.Json ? ""
                               : ": an empty line for it"));
  return true;
}

// The path's text, read as the options say; false with the error reported.
bool ReadPath(const Options& Opts, PathInput* Input, bool Notes, TextReading* Reading) {
  std::u16string Text;
  size_t Bad = 0;
  Input->Lead = Trim(&Input->Text);
  bool Valid = Utf8ToUtf16(Input->Text, &Text, &Bad);
  if (Opts.Json) {
    Input->Given.swap(Input->Text);
  }
  std::string().swap(Input->Text);
  if (!Valid) {
    Fault(Input, "byte " + std::to_string(Bad) + " of the text: not valid UTF-8");
    Input->ErrorMembers = Member("offset", std::to_string(Input->Lead + Bad)) + FaultMember(DP_FAULT_INVALID_UTF8);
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
    Fault(Input, Reading->Error);
    if (Opts.Json) {
      Input->ErrorMembers = TextFaultMembers(Opts, *Input, *Reading);
    }
    return false;
  }
  const EntryLine& Line = Reading->Line;
  if (Line.Present) {
    Note(Input, "efibootmgr line: " + Line.Name + (Line.Active ? ", active" : ", inactive") + ", label \"" +
                    Line.Label + "\"");
    if (Line.HaveOptionalData) {
      Note(Input, "efibootmgr line: the entry's optional data, not part of the path: \"" + Line.OptionalData + "\"");
    }
    if (Opts.Json) {
      Input->Members +=
          Member("efibootmgrLine",
                 "{\"name\": " + JsonString(Line.Name) + ", \"active\": " + (Line.Active ? "true" : "false") +
                     ", \"label\": " + JsonString(Line.Label) +
                     ", \"optionalData\": " + (Line.HaveOptionalData ? JsonString(Line.OptionalData) : "null") + "}");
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
bool HexPath(PathInput* Input, std::vector<uint8_t>* Bytes) {
  std::string Error;
  if (!HexToBytes(Input->Text, Bytes, &Error)) {
    Fault(Input, "hex input: " + Error);
    return false;
  }
  return true;
}

bool ParseOne(const Options& Opts, PathInput* Input) {
  if (HeaderLine(Opts, Input, false)) {
    // Alone it is no path to convert; among --lines it has its empty line.
    if (!Opts.Lines) {
      Fault(Input, "nothing to convert: devpath canon shows the line");
    }
    return Opts.Lines;
  }
  TextReading Parsed;
  if (!ReadPath(Opts, Input, false, &Parsed)) {
    return false;
  }
  if (Opts.Json) {
    Input->Members = Member("text", JsonString(Input->Given)) +
                     Member("hex", JsonString(BytesToHex(Parsed.Bytes.data(), Parsed.Bytes.size()))) + Input->Members;
  } else if (Opts.Raw) {
    WriteOut((const char*)Parsed.Bytes.data(), Parsed.Bytes.size());
  } else {
    // In pieces: a large path's hex is not held whole.
    for (size_t At = 0; At < Parsed.Bytes.size(); At += 1 << 16) {
      size_t Count = std::min(Parsed.Bytes.size() - At, (size_t)1 << 16);
      WriteOut(BytesToHex(Parsed.Bytes.data() + At, Count));
    }
    WriteOut("\n");
  }
  for (const std::string& Text : Parsed.Notes) {
    Note(Input, Text);
  }
  return true;
}

// Prints the path to standard output with its notes; with --exact a text that would
// not read back is refused, and nothing is printed.
bool PrintChecked(const std::vector<uint8_t>& Bytes, const Options& Opts, bool Canonical, PathInput* Input,
                  const std::vector<std::string>& ReadingNotes = {}) {
  PrintOptions Print;
  Print.NodeOnly = Opts.Node;
  Print.DisplayOnly = !Canonical && Opts.DisplayOnly;
  Print.AllowShortcuts = Canonical || !Opts.NoShortcuts;
  Print.Escaped = !Opts.Json && StandardOutputIsTerminal();
  // Canon's text was read back as it was read.
  Print.Check = !Canonical;
  if (Opts.Exact && Print.Check) {
    PrintResult Checked = PrintPath(Bytes, Print, nullptr);
    if (!Checked.Ok || !Checked.Notes.empty()) {
      for (const std::string& Text : Checked.Notes) {
        Fault(Input, Text);
      }
      if (!Checked.Ok) {
        Fault(Input, Checked.Error);
      }
      if (Opts.Json) {
        Input->ErrorMembers = !Checked.Ok ? BytesFaultMembers(Opts, Bytes, Checked.Error)
                                          : ReadBackMembers(Bytes, Checked.Notes.front(), true);
      }
      return false;
    }
    Print.Check = false;
  }
  // The text is written as it is printed, once: the checks have all been made on the
  // whole path before any of it is given. With --json it is held for the object.
  std::string Held;
  PrintResult Printed = PrintPath(Bytes, Print, [&](const std::string& Text) {
    if (Opts.Json) {
      Held += Text;
    } else {
      WriteOut(Text);
    }
  });
  if (!Printed.Ok) {
    Fault(Input, Printed.Error);
    if (Opts.Json) {
      Input->ErrorMembers = BytesFaultMembers(Opts, Bytes, Printed.Error);
    }
    return false;
  }
  if (Opts.Json) {
    size_t PathSize = Opts.Node ? Bytes.size() : (size_t)Printed.PathSize;
    Input->Members = (Canonical ? Member("input", JsonString(Input->Given)) : "") + Member("text", JsonString(Held)) +
                     Member("hex", JsonString(BytesToHex(Bytes.data(), PathSize))) + Input->Members;
  } else {
    WriteOut("\n");
  }
  for (const std::string& Text : ReadingNotes) {
    Note(Input, Text);
  }
  for (const std::string& Text : Printed.Notes) {
    Note(Input, Text);
  }
  if (!Opts.Node && Printed.PathSize < Bytes.size()) {
    Note(Input, "the " + std::to_string(Bytes.size() - Printed.PathSize) + " bytes from offset " +
                    std::to_string(Printed.PathSize) + " follow the end node and are not printed");
  }
  return true;
}

bool PrintOne(const Options& Opts, PathInput* Input) {
  std::vector<uint8_t> Bytes;
  return HexPath(Input, &Bytes) && PrintChecked(Bytes, Opts, false, Input);
}

// explain --json: the nodes as the C API walks them, each with its bytes; a malformed
// node ends the walk with the error, the nodes before it in the error object.
bool ExplainJson(const Options& Opts, const std::vector<uint8_t>& Bytes, PathInput* Input) {
  static const uint8_t NoBytes = 0;
  const uint8_t* Data = Bytes.empty() ? &NoBytes : Bytes.data();
  unsigned Flags = DP_LENIENT | (Opts.DisplayOnly ? DP_DISPLAY_ONLY : 0u) | (Opts.NoShortcuts ? DP_NO_SHORTCUTS : 0u);
  std::string Nodes;
  size_t Offset = 0;
  for (;;) {
    dp_node* Node = nullptr;
    dp_error Error = {};
    if (dp_path_node(Data, Bytes.size(), Offset, Flags, &Node, &Error) != 0) {
      // The message as the listing words it.
      PrintOptions Print;
      Print.DisplayOnly = Opts.DisplayOnly;
      Print.AllowShortcuts = !Opts.NoShortcuts;
      PrintResult Explained = ExplainPath(Bytes, Print, [](const std::string&) {});
      Fault(Input, Explained.Ok ? "offset " + std::to_string(Error.offset) + ": " + Error.message : Explained.Error);
      Input->ErrorMembers = Member("offset", std::to_string(Error.offset)) + FaultMember(Error.fault) +
                            Member("hex", JsonString(BytesToHex(Bytes.data(), Bytes.size()))) +
                            Member("nodes", "[" + Nodes + (Nodes.empty() ? "]" : "\n  ]"));
      return false;
    }
    Nodes += std::string(Nodes.empty() ? "" : ",") + "\n    {\"offset\": " + std::to_string(Node->offset) +
             ", \"type\": " + std::to_string(Node->type) + ", \"subtype\": " + std::to_string(Node->subtype) +
             ", \"length\": " + std::to_string(Node->length) + ", \"kind\": " + JsonString(Node->kind) +
             ", \"text\": " + JsonString(Node->text) +
             ", \"hex\": " + JsonString(BytesToHex(Data + Node->offset, Node->length)) + "}";
    size_t Next = Node->next;
    dp_free(Node);
    if (Next == 0) {
      Input->Members = Member("hex", JsonString(BytesToHex(Data, Offset + 4))) + Member("nodes", "[" + Nodes + "\n  ]");
      if (Offset + 4 < Bytes.size()) {
        Note(Input, "the " + std::to_string(Bytes.size() - Offset - 4) + " bytes from offset " +
                        std::to_string(Offset + 4) + " follow the end node and are not explained");
      }
      return true;
    }
    Offset = Next;
  }
}

bool ExplainBytes(const Options& Opts, const std::vector<uint8_t>& Bytes, PathInput* Input) {
  if (Opts.Json) {
    return ExplainJson(Opts, Bytes, Input);
  }
  PrintOptions Print;
  Print.DisplayOnly = Opts.DisplayOnly;
  Print.AllowShortcuts = !Opts.NoShortcuts;
  Print.Escaped = StandardOutputIsTerminal();
  PrintResult Explained = ExplainPath(Bytes, Print, [](const std::string& Text) { WriteOut(Text); });
  if (!Explained.Ok) {
    Fault(Input, Explained.Error);
    return false;
  }
  return true;
}

bool ExplainOne(const Options& Opts, PathInput* Input) {
  std::vector<uint8_t> Bytes;
  return HexPath(Input, &Bytes) && ExplainBytes(Opts, Bytes, Input);
}

bool CanonOne(const Options& Opts, PathInput* Input) {
  if (HeaderLine(Opts, Input, true)) {
    return true;
  }
  TextReading Parsed;
  if (!ReadPath(Opts, Input, true, &Parsed)) {
    return false;
  }
  if (Opts.Exact && !Parsed.ReadBackProblems.empty()) {
    for (const std::string& Problem : Parsed.ReadBackProblems) {
      Fault(Input, Problem);
    }
    if (Opts.Json) {
      Input->ErrorMembers = ReadBackMembers(Parsed.Bytes, Parsed.ReadBackProblems.front(), false);
    }
    return false;
  }
  std::vector<std::string> Notes = Parsed.Notes;
  for (const std::string& Problem : Parsed.ReadBackProblems) {
    Notes.push_back(Problem);
  }
  std::vector<uint8_t> Bytes = std::move(Parsed.Bytes);
  Parsed = TextReading();
  return PrintChecked(Bytes, Opts, true, Input, Notes);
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
    PathInput Line;
    Line.Text = std::move(Text);
    Line.Line = ++Number;
    Line.Where = "line " + std::to_string(Number) + ": ";
    bool Converted = !TooLong && One(Opts, &Line);
    if (TooLong) {
      Fault(&Line, "longer than " + std::to_string(MaxLineSize >> 20) + " MiB, not read");
    }
    AllConverted = AllConverted && Converted;
    if (Opts.Json) {
      GiveJson(Opts, Command, Line, Converted);
    } else if (Listing || !Converted) {
      // A listing ends with an empty line, and a line in error gives one.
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
      std::string Error = std::string("standard input: ") + std::strerror(errno);
      Complain(Error);
      if (Opts.Json) {
        WriteOut(OneLine(ErrorJson(Command, ExitRejected, Error, {Error})));
      }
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

// One path, converted by One, and with --json its object.
int RunOne(const Options& Opts, const char* Command, PathInput* Input, bool (*One)(const Options&, PathInput*)) {
  bool Converted = One(Opts, Input);
  if (Opts.Json) {
    GiveJson(Opts, Command, *Input, Converted);
  }
  return Converted ? ExitOk : ExitRejected;
}

// print and explain of one path, from the operand's hex or --raw-input's bytes.
int RunBytes(const Options& Opts, const char* Command,
             bool (*Convert)(const Options&, const std::vector<uint8_t>&, PathInput*)) {
  std::vector<uint8_t> Bytes;
  int Exit;
  if (!ReadPathBytes(Opts, Command, &Bytes, &Exit)) {
    return Exit;
  }
  PathInput Input;
  bool Converted = Convert(Opts, Bytes, &Input);
  if (Opts.Json) {
    GiveJson(Opts, Command, Input, Converted);
  }
  return Converted ? ExitOk : ExitRejected;
}

bool PrintBytes(const Options& Opts, const std::vector<uint8_t>& Bytes, PathInput* Input) {
  return PrintChecked(Bytes, Opts, false, Input);
}

}  // namespace

int RunParse(const Options& Opts) {
  if (Opts.Operands.empty()) {
    return Usage("missing TEXT (or - for standard input)", "parse");
  }
  if (Opts.Force && !Opts.Raw) {
    return Usage("--force goes with --raw", "parse");
  }
  if (Opts.Raw && Opts.Json) {
    return Usage("--raw does not go with --json, which gives the bytes in hex", "parse");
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
  return RunOne(Opts, "parse", &Input, ParseOne);
}

int RunPrint(const Options& Opts) {
  if (Opts.Lines) {
    if (Opts.Operands.empty() && !Opts.HaveRawInput) {
      return Usage("missing HEX (or - for standard input)", "print");
    }
    return RunLines(Opts, "print", PrintOne);
  }
  return RunBytes(Opts, "print", PrintBytes);
}

int RunExplain(const Options& Opts) {
  if (Opts.Lines) {
    if (Opts.Operands.empty() && !Opts.HaveRawInput) {
      return Usage("missing HEX (or - for standard input)", "explain");
    }
    return RunLines(Opts, "explain", ExplainOne);
  }
  return RunBytes(Opts, "explain", ExplainBytes);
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
  return RunOne(Opts, "canon", &Input, CanonOne);
}
