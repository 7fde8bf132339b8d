// Text paths to binary: efibootmgr's lines and spellings, the strict reading of each
// node's parameters, and the notes of canon.
#include "tools/reader/PathText.h"

#include <algorithm>
#include <cstring>

#include "devicepath/core/Bytes.h"
#include "devicepath/core/Node.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Pool.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/Parsers.h"
#include "path/DevicePath.h"
#include "tools/reader/CanonicalText.h"
#include "tools/reader/StrictGrammar.h"
#include "tools/reader/ToolText.h"

namespace {

// The failure's kind beside its message, for the C API's struct dp_error.
void SetFault(TextReading* Result, TextFault Fault, uint64_t Offset, PathFault Syntax = PathFaultNone) {
  Result->Fault = Fault;
  Result->Offset = Offset;
  Result->Syntax = Syntax;
}

// Notes beyond these are counted, not kept: a path of a million nodes needs no million.
constexpr size_t MaxNotes = 100;

bool StartsWith(const std::u16string& Text, const char16_t* Prefix, size_t At = 0) {
  size_t N = std::char_traits<char16_t>::length(Prefix);
  return Text.size() >= At + N && Text.compare(At, N, Prefix) == 0;
}

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t'; }

bool IsHex(char16_t C) { return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F'); }

bool IsLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

// The names efibootmgr prints a load option under.
const char16_t* const EntryPrefixes[] = {u"Boot", u"Driver", u"SysPrep", u"PlatformRecovery"};

// Where an entry line's name ends ("Boot0003" and the '*' or blank after it), or 0.
size_t EntryNameEnd(const std::u16string& Text) {
  for (const char16_t* Prefix : EntryPrefixes) {
    size_t N = std::char_traits<char16_t>::length(Prefix);
    if (!StartsWith(Text, Prefix) || Text.size() < N + 5) {
      continue;
    }
    bool Digits = true;
    for (size_t I = N; I < N + 4; I++) {
      Digits = Digits && IsHex(Text[I]);
    }
    if (Digits && (Text[N + 4] == u'*' || IsBlank(Text[N + 4]))) {
      return N + 4;
    }
  }
  return 0;
}

// The keyword before '(' at Text[At...], when it is one the tool reads.
bool KeywordAt(const std::u16string& Text, size_t At) {
  size_t Open = At;
  while (Open < Text.size() &&
         (IsLetter(Text[Open]) || Text[Open] == u'-' || (Text[Open] >= u'0' && Text[Open] <= u'9'))) {
    Open++;
  }
  if (Open == At || Open >= Text.size() || Text[Open] != u'(') {
    return false;
  }
  std::u16string Keyword = Text.substr(At, Open - At);
  return Keyword == u"File" || Keyword == u"FvVol" || FindNodeParser(Keyword.data(), Keyword.size()) != nullptr;
}

// efibootmgr 18 writes an entry's optional data as hex straight after its path, so a
// loader's line ends "\EFI\BOOT\BOOTX64.EFI0000424f". A loader's name ends at ".efi":
// an even run of hex digits after it, to the end of a bare file-path node, is the data.
void SplitDataAfterLoader(std::u16string* Text, EntryLine* Line) {
  size_t Data = Text->size();
  while (Data > 0 && IsHex((*Text)[Data - 1])) {
    Data--;
  }
  size_t Digits = Text->size() - Data;
  if (Digits == 0 || Digits % 2 != 0 || Data < 4) {
    return;
  }
  std::u16string Extension = Text->substr(Data - 4, 4);
  for (char16_t& C : Extension) {
    C = C >= u'A' && C <= u'Z' ? (char16_t)(C - u'A' + u'a') : C;
  }
  size_t Node = Text->rfind(u'/', Data - 4);
  Node = Node == std::u16string::npos ? 0 : Node + 1;
  if (Extension != u".efi" || (*Text)[Node] != u'\\' || Text->find_first_of(u"()", Node) != std::u16string::npos) {
    return;
  }
  Line->HaveOptionalData = true;
  Line->OptionalData = Utf16ToUtf8(Text->substr(Data));
  Text->erase(Data);
}

// Splits "Boot0003* label<TAB>path..." into the line's parts and leaves the path and
// whatever follows it in Text. Lines copied from a terminal have blanks for the tab;
// the path then starts at the first keyword after a blank.
bool SplitEntryLine(std::u16string* Text, EntryLine* Line, std::string* Error) {
  size_t NameEnd = EntryNameEnd(*Text);
  if (NameEnd == 0) {
    *Error =
        "not an efibootmgr line: it must start with Boot####, Driver####, SysPrep#### or "
        "PlatformRecovery#### and a '*' or a blank";
    return false;
  }
  Line->Present = true;
  Line->Name = Utf16ToUtf8(Text->substr(0, NameEnd));
  Line->Active = (*Text)[NameEnd] == u'*';
  size_t LabelStart = NameEnd + 1;
  while (LabelStart < Text->size() && (*Text)[LabelStart] == u' ') {
    LabelStart++;
  }
  size_t Tab = Text->find(u'\t', LabelStart);
  size_t PathStart = std::u16string::npos;
  if (Tab != std::u16string::npos) {
    PathStart = Tab + 1;
  } else {
    for (size_t I = LabelStart + 1; I < Text->size(); I++) {
      if (IsBlank((*Text)[I - 1]) && KeywordAt(*Text, I)) {
        PathStart = I;
        break;
      }
    }
  }
  if (PathStart == std::u16string::npos) {
    *Error = "efibootmgr line: no device path after the label";
    return false;
  }
  size_t LabelEnd = Tab != std::u16string::npos ? Tab : PathStart;
  while (LabelEnd > LabelStart && IsBlank((*Text)[LabelEnd - 1])) {
    LabelEnd--;
  }
  Line->Label = Utf16ToUtf8(Text->substr(LabelStart, LabelEnd - LabelStart));
  Text->erase(0, PathStart);
  SplitDataAfterLoader(Text, Line);
  return true;
}

// True when the text is efibootmgr's, from its spellings: a File(...) or FvVol(...) node.
bool ShowsEfibootmgr(const std::u16string& Text) {
  PathTextCursor Cursor = {Text.c_str(), 0, 0, 0, 0};
  for (;;) {
    PathTextElement Element;
    if (NextPathTextElement(&Cursor, &Element, nullptr) != EFI_SUCCESS) {
      return false;
    }
    if (!Element.EndsInstance &&
        (StartsWith(Text, u"File(", Element.Offset) || StartsWith(Text, u"FvVol(", Element.Offset))) {
      return true;
    }
  }
}

// efibootmgr's old dialect writes nodes back to back, in upper case: ACPI(a0341d0,0)PCI(1f,2).
bool LooksPreUefi(const std::u16string& Text) {
  if (StartsWith(Text, u"ACPI(") || StartsWith(Text, u"PCI(")) {
    return true;
  }
  // Two nodes back to back, such as HD(...)File(...): a ')' straight before a keyword's '('.
  auto Letter = [](char16_t C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); };
  for (size_t Close = Text.find(u')'); Close != std::u16string::npos; Close = Text.find(u')', Close + 1)) {
    size_t End = Close + 1;
    while (End < Text.size() && (Letter(Text[End]) || (End > Close + 1 && Text[End] >= u'0' && Text[End] <= u'9'))) {
      End++;
    }
    if (End > Close + 1 && End < Text.size() && Text[End] == u'(') {
      return true;
    }
  }
  return false;
}

const char PreUefiMessage[] =
    "this is efibootmgr's pre-UEFI dialect (nodes such as ACPI(a0341d0,0)PCI(1f,2) written back to back, without "
    "'/'), which does not name every field and cannot be read back; give the variable's bytes instead (devpath "
    "boot, devpath var, or devpath print with their hex)";

// A keyword that differs from a table keyword only in case.
std::u16string KeywordInOtherCase(const std::u16string& Keyword) {
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    size_t I = 0;
    while (Row->Keyword[I] != 0 && I < Keyword.size() && (Row->Keyword[I] | 0x20) == (Keyword[I] | 0x20)) {
      I++;
    }
    if (Row->Keyword[I] == 0 && I == Keyword.size()) {
      return Row->Keyword;
    }
  }
  return u"";
}

// True when the two parameter texts of the keyword give different nodes.
bool BuildsOtherBytes(const std::u16string& Keyword, const std::u16string& One, const std::u16string& Other) {
  std::vector<uint8_t> Built[2];
  const std::u16string* Texts[2] = {&One, &Other};
  for (int K = 0; K < 2; K++) {
    std::u16string NodeText = Keyword + u"(" + *Texts[K] + u")";
    EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    if (!EFI_ERROR(DevicePathNodeFromText(NodeText.data(), NodeText.size(), &Node, nullptr))) {
      Built[K].assign(NodeBytes(Node), NodeBytes(Node) + NodeLength(Node));
      PoolFree(Node);
    }
  }
  return Built[0] != Built[1];
}

std::string NumberText(uint64_t Value) { return std::to_string((unsigned long long)Value); }

class Reader {
 public:
  Reader(const TextOptions& Options, TextReading* Result, bool Dialect)
      : Options(Options), Result(*Result), Dialect(Dialect) {}

  // Builds the node of one element written at Offset and appends it; false with the
  // error set.
  bool AddNode(const std::u16string& Text, uint64_t Offset, uint64_t Length);
  void AddEndInstance() { Append(NodeBytes(&EndInstanceNode), sizeof(EndInstanceNode)); }
  void AddEndEntire() { Append(NodeBytes(&EndEntireNode), sizeof(EndEntireNode)); }
  void Note(const std::string& What);
  // Checks the node before, now that it is known whether it was the last.
  void CheckPending(bool Last);
  void FinishNotes();

 private:
  void Append(const uint8_t* Bytes, size_t Count) { Result.Bytes.insert(Result.Bytes.end(), Bytes, Bytes + Count); }
  bool Fail(uint64_t Offset, const std::string& What, TextFault Fault, PathFault Syntax = PathFaultNone) {
    Result.Error = Format("offset %llu: ", (unsigned long long)Offset) + What;
    SetFault(&Result, Fault, Offset, Syntax);
    return false;
  }
  bool AddBuilt(EFI_DEVICE_PATH_PROTOCOL* Node, const std::u16string& Written, uint64_t Offset,
                const std::string& Loss);
  bool AddOldIpNode(const NodeParserRow* Row, const std::u16string& Written, const std::u16string& Keyword,
                    uint64_t Offset, size_t ParamsAt);

  const TextOptions& Options;
  TextReading& Result;
  bool Dialect;
  size_t NotesOmitted = 0;
  size_t ProblemsOmitted = 0;
  // The last node read, whose canonical text is checked once the next one comes.
  bool Pending = false;
  bool PendingFirst = true;
  bool PendingReadFrom = false;  // the node was read from PendingText, as it would be read back
  uint64_t PendingOffset = 0;
  std::vector<uint8_t> PendingNode;
  std::u16string PendingText;
  bool AnyNode = false;
};

void Reader::CheckPending(bool Last) {
  if (!Pending) {
    return;
  }
  Pending = false;
  std::string Why = ReadBackProblem(PendingNode.data(), PendingText.data(), PendingText.size(), PendingFirst, Last,
                                    !Options.NodeOnly, PendingReadFrom ? ReadBack::Known : ReadBack::LibraryFirst);
  if (Why.empty()) {
    return;
  }
  if (Result.ReadBackProblems.size() < MaxNotes) {
    Result.ReadBackProblems.push_back(Format("offset %llu: ", (unsigned long long)PendingOffset) +
                                      "the canonical text " + ShownText(PendingText) +
                                      " would not read back the same: " + Why);
  } else {
    ProblemsOmitted++;
  }
}

void Reader::Note(const std::string& What) {
  if (Result.Notes.size() < MaxNotes) {
    Result.Notes.push_back(What);
  } else {
    NotesOmitted++;
  }
}

void Reader::FinishNotes() {
  CheckPending(true);
  if (NotesOmitted != 0) {
    Result.Notes.push_back("and " + NumberText(NotesOmitted) + " more notes like these");
  }
  if (ProblemsOmitted != 0) {
    Result.ReadBackProblems.push_back("and " + NumberText(ProblemsOmitted) +
                                      " more nodes whose canonical text would not read back");
  }
}

bool Reader::AddBuilt(EFI_DEVICE_PATH_PROTOCOL* Node, const std::u16string& Written, uint64_t Offset,
                      const std::string& Loss) {
  // The node goes back to the pool however this returns, a thrown std::bad_alloc too.
  struct Release {
    EFI_DEVICE_PATH_PROTOCOL* Node;
    ~Release() { PoolFree(Node); }
  } Guard{Node};
  uint16_t Length = NodeLength(Node);
  Append(NodeBytes(Node), Length);
  if (Options.Notes) {
    std::u16string Canonical = CanonicalNodeText(NodeBytes(Node), Length);
    CheckPending(false);
    Pending = true;
    PendingFirst = !AnyNode;
    // Read back, the text is read strictly and without efibootmgr's dialect: when this
    // reading was the same and the text is the canonical one, it gave these bytes.
    PendingReadFrom = !Options.Lenient && !Dialect && Written == Canonical && !ShowsEfibootmgr(Canonical);
    PendingOffset = Offset;
    PendingNode.assign(NodeBytes(Node), NodeBytes(Node) + Length);
    PendingText = Canonical;
    AnyNode = true;
    if (!Loss.empty()) {
      Note(Format("offset %llu: ", (unsigned long long)Offset) + ShownText(Written) + " is read as " +
           ShownText(Canonical) + ", which loses what the text says: " + Loss);
    } else if (Canonical != Written) {
      Note(Format("offset %llu: ", (unsigned long long)Offset) + ShownText(Written) + " is canonically " +
           ShownText(Canonical));
    }
  }
  return true;
}

// efibootmgr's form of the nodes without gateway: local:port<->remote:port,protocol,static.
// The library reads no ports, so the node is built here, as long as that form's node is.
bool Reader::AddOldIpNode(const NodeParserRow* Row, const std::u16string& Written, const std::u16string& Keyword,
                          uint64_t Offset, size_t ParamsAt) {
  bool Ipv6 = Row->Keyword == KeywordIpv6;
  std::u16string Params = Written.substr(ParamsAt, Written.size() - ParamsAt - 1);
  std::vector<std::u16string> Parts;
  for (size_t Start = 0;;) {
    size_t Comma = Params.find(u',', Start);
    Parts.push_back(Params.substr(Start, Comma == std::u16string::npos ? std::u16string::npos : Comma - Start));
    if (Comma == std::u16string::npos) {
      break;
    }
    Start = Comma + 1;
  }
  std::string Name = Utf16ToUtf8(Keyword);
  auto Bad = [&](size_t Part, const std::string& What) {
    return Fail(
        Offset,
        Name + Format(": parameter %zu of efibootmgr's form local:port<->remote:port,protocol,static: ", Part + 1) +
            What,
        TextFault::Parameter);
  };
  if (Parts.size() != 3) {
    return Bad(Parts.size() < 3 ? Parts.size() : 3, Format("it has 3 parameters, not %zu", Parts.size()));
  }
  size_t Arrow = Parts[0].find(u"<->");
  if (Arrow == std::u16string::npos) {
    return Bad(0, "\"" + Utf16ToUtf8(Parts[0]) + "\" has no \"<->\" between the local and the remote side");
  }
  uint8_t Addresses[2][16] = {};
  uint16_t Ports[2] = {};
  std::u16string Sides[2] = {Parts[0].substr(0, Arrow), Parts[0].substr(Arrow + 3)};
  for (int Side = 0; Side < 2; Side++) {
    std::u16string& S = Sides[Side];
    size_t Colon = S.rfind(u':');
    std::u16string Address = Colon == std::u16string::npos ? S : S.substr(0, Colon);
    std::u16string Port = Colon == std::u16string::npos ? u"" : S.substr(Colon + 1);
    if (Ipv6 && Address.size() >= 2 && Address.front() == u'[' && Address.back() == u']') {
      Address = Address.substr(1, Address.size() - 2);
    }
    bool PortOk = !Port.empty() && Port.size() <= 5;
    unsigned long Value = 0;
    for (char16_t C : Port) {
      PortOk = PortOk && C >= u'0' && C <= u'9';
      Value = Value * 10 + (unsigned long)(C - u'0');
    }
    if (!PortOk || Value > 0xFFFF) {
      return Bad(0, std::string(Side == 0 ? "the local" : "the remote") + " port \"" + Utf16ToUtf8(Port) +
                        "\" is not a port number");
    }
    Ports[Side] = (uint16_t)Value;
    bool Exact = Ipv6 ? IsStrictIpv6(Address) : IsStrictIpv4(Address);
    if (!Exact ||
        EFI_ERROR(Ipv6 ? TextToIpv6(Address.c_str(), Addresses[Side]) : TextToIpv4(Address.c_str(), Addresses[Side]))) {
      return Bad(0, std::string(Side == 0 ? "the local" : "the remote") + " address \"" + Utf16ToUtf8(Address) +
                        "\" is not an " + (Ipv6 ? "IPv6" : "IPv4") + " address");
    }
  }
  uint64_t Numbers[2] = {};
  for (int K = 0; K < 2; K++) {
    const std::u16string& T = Parts[1 + K];
    if (K == 0 && (T == u"TCP" || T == u"UDP")) {
      Numbers[K] = T == u"TCP" ? 6 : 17;
      continue;
    }
    bool Ok = !T.empty() && T.size() <= 5;
    for (char16_t C : T) {
      Ok = Ok && C >= u'0' && C <= u'9';
      Numbers[K] = Numbers[K] * 10 + (uint64_t)(C - u'0');
    }
    if (!Ok || Numbers[K] > (K == 0 ? 0xFFFFu : 0xFFu)) {
      return Bad(1 + K, std::string(K == 0 ? "the protocol" : "the static flag") + " \"" + Utf16ToUtf8(T) +
                            "\" is not a number");
    }
  }
  uint16_t Length = Ipv6 ? Ipv6ShortLength : Ipv4ShortLength;
  EFI_DEVICE_PATH_PROTOCOL* Node = CreateNode(MessagingDevicePathType, Ipv6 ? MsgIpv6SubType : MsgIpv4SubType, Length);
  if (Node == nullptr) {
    return Fail(Offset, "out of memory", TextFault::OutOfMemory);
  }
  uint8_t* Bytes = NodeBytes(Node);
  size_t AddressSize = Ipv6 ? 16 : 4;
  std::memcpy(Bytes + 4, Addresses[0], AddressSize);
  std::memcpy(Bytes + 4 + AddressSize, Addresses[1], AddressSize);
  uint8_t* Ports0 = Bytes + 4 + 2 * AddressSize;
  WriteU16(Ports0, Ports[0]);
  WriteU16(Ports0 + 2, Ports[1]);
  WriteU16(Ports0 + 4, (uint16_t)Numbers[0]);
  Ports0[6] = (uint8_t)Numbers[1];
  return AddBuilt(Node, Written, Offset, "");
}

// For a node text with parameters left out that is what firmware displays for a node
// (IPv4(0.0.0.0)): what that is and how --lenient reads it, with its defaults; else "".
std::string DisplayOnlyHint(const std::u16string& Keyword, const std::u16string& Params,
                            const std::u16string& Written) {
  std::u16string NodeText = Keyword + u"(" + Params + u")";
  EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
  PathReport Report = {};
  if (EFI_ERROR(DevicePathNodeFromText(NodeText.data(), NodeText.size(), &Node, &Report))) {
    return "";
  }
  // Both go back to the pool however this returns, a thrown std::bad_alloc too.
  struct Release {
    EFI_DEVICE_PATH_PROTOCOL* Node;
    CHAR16* Shown;
    ~Release() {
      PoolFree(Shown);
      PoolFree(Node);
    }
  } Guard{Node, nullptr};
  bool Display = !EFI_ERROR(DevicePathNodeToText(Node, NodeLength(Node), 1, 1, &Guard.Shown, &Report)) &&
                 std::u16string(Guard.Shown) == Written;
  std::u16string Full = Display ? CanonicalNodeText(NodeBytes(Node), NodeLength(Node)) : u"";
  if (!Display || Full.empty() || Full == Written) {
    return "";
  }
  return "; " + ShownText(Written) + " is the short form firmware displays, which leaves parameters out: --lenient " +
         "reads it with their defaults, as " + ShownText(Full);
}

bool Reader::AddNode(const std::u16string& Text, uint64_t Offset, uint64_t Length) {
  std::u16string Written = Text.substr(Offset, Length);
  size_t Open = Written.find(u'(');
  EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
  PathReport Report = {};
  if (Open == std::u16string::npos) {
    if (EFI_ERROR(FilePathNodeFromText(Written.data(), Written.size(), &Node, &Report))) {
      return Fail(Offset, "file name too long for one node",
                  Report.Fault == PathFaultOutOfResources ? TextFault::OutOfMemory : TextFault::NodeTooLong);
    }
    return AddBuilt(Node, Written, Offset, "");
  }
  std::u16string Keyword = Written.substr(0, Open);
  size_t ParamsAt = Open + 1;
  std::u16string Params = Written.substr(ParamsAt, Written.size() - ParamsAt - 1);
  if (Keyword == u"File") {
    if (EFI_ERROR(FilePathNodeFromText(Params.data(), Params.size(), &Node, &Report))) {
      return Fail(Offset, "file name too long for one node",
                  Report.Fault == PathFaultOutOfResources ? TextFault::OutOfMemory : TextFault::NodeTooLong);
    }
    return AddBuilt(Node, Written, Offset, "");
  }
  std::u16string TableKeyword = Keyword == u"FvVol" ? std::u16string(KeywordFv) : Keyword;
  const NodeParserRow* Row = FindNodeParser(TableKeyword.data(), TableKeyword.size());
  if (Row == nullptr) {
    if (LooksPreUefi(Written)) {
      return Fail(Offset, PreUefiMessage, TextFault::UnknownKeyword);
    }
    std::u16string Other = KeywordInOtherCase(Keyword);
    return Fail(Offset,
                "unknown keyword '" + ShownText(Keyword, 48) + "' (keywords are case-sensitive" +
                    (Other.empty() ? "" : ": did you mean " + Utf16ToUtf8(Other) + "?") + ")",
                TextFault::UnknownKeyword);
  }
  if ((Row->Keyword == KeywordIpv4 || Row->Keyword == KeywordIpv6) && Params.find(u"<->") != std::u16string::npos) {
    return AddOldIpNode(Row, Written, Keyword, Offset, ParamsAt);
  }
  std::string Loss;
  std::u16string ForParser = Params;
  if (!Options.Lenient || Options.Notes) {
    ParamCheck Check = CheckParameters(Row, Params, Dialect && !Options.Lenient);
    if (!Check.Ok && !Options.Lenient) {
      return Fail(Offset, ShownText(Keyword, 48) + ": " + Check.Fault + DisplayOnlyHint(TableKeyword, Params, Written),
                  TextFault::Parameter);
    }
    if (!Options.Lenient) {
      if (Check.Rewritten) {
        ForParser = Check.Parameters;
      }
    } else if (!Check.Ok) {
      Loss = Check.Fault;
    } else if (Check.Rewritten && Check.Parameters != Params &&
               BuildsOtherBytes(TableKeyword, Params, Check.Parameters)) {
      Loss = "the blanks around its parameters are read as part of them";
    }
  }
  std::u16string NodeText = TableKeyword + u"(" + ForParser + u")";
  if (EFI_ERROR(DevicePathNodeFromText(NodeText.data(), NodeText.size(), &Node, &Report))) {
    std::string What = DescribeTextFault(Report, NodeText);
    What = What.substr(What.find(": ") + 2);
    return Fail(Offset, What, TextFault::Syntax, Report.Fault);
  }
  // efibootmgr prints an NVMe node's EUI-64 in the order its bytes are stored, where
  // the library's form puts the last byte first.
  if (Dialect && Row->Keyword == KeywordNvme && NodeLength(Node) == sizeof(NvmeNode)) {
    uint8_t* Eui = ((NvmeNode*)Node)->Eui64;
    std::reverse(Eui, Eui + sizeof(((NvmeNode*)Node)->Eui64));
  }
  return AddBuilt(Node, Written, Offset, Loss);
}

}  // namespace

CanonicalReading ReadCanonicalPath(const char16_t* Text, size_t Count, EFI_DEVICE_PATH_PROTOCOL** Path,
                                   uint64_t* Size) {
  *Path = nullptr;
  if (LooksLeftToStrictReading(Text, Count)) {
    return CanonicalReading::NotCanonical;
  }
  return ReadLookedCanonicalPath(Text, Count, Path, Size);
}

CanonicalReading ReadLookedCanonicalPath(const char16_t* Text, size_t Count, EFI_DEVICE_PATH_PROTOCOL** Path,
                                         uint64_t* Size) {
  *Path = nullptr;
  EFI_DEVICE_PATH_PROTOCOL* Read = nullptr;
  uint64_t ReadSize = 0;
  PathReport Report = {};
  // Where the path is not matched, the rest of the text's look is taken whole: a text it
  // leaves to the strict reading is that reading's, out of resources or not.
  if (EFI_ERROR(DevicePathFromText(Text, &Read, &ReadSize, &Report))) {
    return Report.Status == EFI_OUT_OF_RESOURCES && !SeparatorsLeftToStrictReading(Text, Count)
               ? CanonicalReading::OutOfMemory
               : CanonicalReading::NotCanonical;
  }
  PrintedMatch Match = MatchPrintedPath(Read, ReadSize, Text, Count);
  if (Match != PrintedMatch::Same) {
    PoolFree(Read);
    return Match == PrintedMatch::Differs || SeparatorsLeftToStrictReading(Text, Count) ? CanonicalReading::NotCanonical
                                                                                        : CanonicalReading::OutOfMemory;
  }
  *Path = Read;
  *Size = ReadSize;
  return CanonicalReading::Taken;
}

std::u16string CanonicalNodeText(const uint8_t* Node, uint16_t Length) {
  CHAR16* Text = nullptr;
  PathReport Report = {};
  if (EFI_ERROR(DevicePathNodeToText((const EFI_DEVICE_PATH_PROTOCOL*)Node, Length, 0, 1, &Text, &Report))) {
    return u"";
  }
  std::u16string Out(Text);
  PoolFree(Text);
  return Out;
}

namespace {

// The lines under an efibootmgr entry: "dp:" with the path's bytes, which are the
// variable's own and so read instead of the text, and "data:" with its optional data.
void ReadFollowingLines(const std::u16string& Following, TextReading* Result) {
  std::string Lines = Utf16ToUtf8(Following);
  size_t Number = 1;
  for (size_t Start = 0; Start < Lines.size(); Number++) {
    size_t End = Lines.find('\n', Start);
    End = End == std::string::npos ? Lines.size() : End;
    std::string Line = Lines.substr(Start, End - Start);
    Start = End + 1;
    size_t First = Line.find_first_not_of(" \t\r");
    if (First == std::string::npos) {
      continue;
    }
    Line.erase(0, First);
    if (Line.compare(0, 5, "data:") == 0) {
      Result->Line.HaveOptionalData = true;
      Result->Line.OptionalData = Line.substr(
          Line.find_first_not_of(" \t", 5) == std::string::npos ? Line.size() : Line.find_first_not_of(" \t", 5));
      continue;
    }
    std::vector<uint8_t> Bytes;
    std::string Error;
    if (Line.compare(0, 3, "dp:") != 0 || !HexToBytes(Line, &Bytes, &Error)) {
      Result->Ok = false;
      Result->Error = Format("line %zu of the efibootmgr entry: ", Number) +
                      (Error.empty() ? "not a dp: or data: line" : "dp: " + Error);
      SetFault(Result, TextFault::EntryLine, 0);
      return;
    }
    // The bytes stand for the path, so they must be one.
    uint64_t Size = 0;
    PathReport Report = {};
    bool Path = !EFI_ERROR(DevicePathSize((const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data(), Bytes.size(), &Size, &Report));
    if (!Path || Size != Bytes.size()) {
      Result->Ok = false;
      Result->Error = Format("line %zu of the efibootmgr entry: dp: ", Number) +
                      (Path ? Format("offset %llu: %llu bytes after the end node", (unsigned long long)Size,
                                     (unsigned long long)(Bytes.size() - Size))
                            : DescribeBinaryFault(Report, Bytes.data(), Bytes.size()));
      return;
    }
    if (Bytes != Result->Bytes) {
      size_t At = 0;
      while (At < Bytes.size() && At < Result->Bytes.size() && Bytes[At] == Result->Bytes[At]) {
        At++;
      }
      Result->Notes.push_back(
          Format("byte %zu: the path text reads as other bytes than the entry's dp: line; the "
                 "dp: line's bytes are the variable's and are the ones read",
                 At));
      Result->Bytes = Bytes;
    }
  }
}

}  // namespace

size_t EntryLineNameEnd(const std::u16string& Text) { return EntryNameEnd(Text); }

TextReading ReadPathText(std::u16string Text, const TextOptions& Options) {
  TextReading Result;
  size_t Nul = Text.find(u'\0');
  if (Nul != std::u16string::npos) {
    Result.Error = Format("offset %zu: NUL character in the text", Nul);
    SetFault(&Result, TextFault::NulCharacter, Nul);
    return Result;
  }
  if (Options.Line || (!Options.NodeOnly && EntryNameEnd(Text) != 0)) {
    size_t Break = Text.find_first_of(u"\r\n");
    std::u16string Following;
    if (Break != std::u16string::npos) {
      Following = Text.substr(Break);
      Text.erase(Break);
    }
    if (!SplitEntryLine(&Text, &Result.Line, &Result.Error)) {
      SetFault(&Result, TextFault::EntryLine, 0);
      return Result;
    }
    TextOptions PathOnly = Options;
    PathOnly.Line = false;
    PathOnly.Efibootmgr = true;
    PathOnly.WithinLine = true;
    EntryLine Line = Result.Line;
    Result = ReadPathText(std::move(Text), PathOnly);
    if (Result.Line.HaveOptionalData) {
      Line.HaveOptionalData = true;
      Line.OptionalData = Result.Line.OptionalData;
    }
    Result.Line = Line;
    if (Result.Ok) {
      ReadFollowingLines(Following, &Result);
    }
    return Result;
  }
  Result.Efibootmgr = Options.Efibootmgr || Result.Line.Present || ShowsEfibootmgr(Text);
  Reader Read(Options, &Result, Result.Efibootmgr);

  if (Options.NodeOnly) {
    PathTextCursor Cursor = {Text.c_str(), 0, 0, 0, 0};
    PathTextElement Element = {0, Text.size(), 0};
    PathReport Report = {};
    if (Text.find(u'(') != std::u16string::npos) {
      EFI_STATUS Status = NextPathTextElement(&Cursor, &Element, &Report);
      if (EFI_ERROR(Status) && Status != EFI_NOT_FOUND) {
        Result.Error = DescribeTextFault(Report, Text);
        SetFault(&Result, TextFault::Syntax, Report.Offset, Report.Fault);
        return Result;
      }
      if (Element.Offset != 0 || Element.Length != Text.size()) {
        Report.Fault = Element.Offset != 0 ? PathFaultEmptyNode : PathFaultTextAfterNode;
        Report.Offset = Element.Offset != 0 ? 0 : Element.Length;
        Result.Error = DescribeTextFault(Report, Text);
        SetFault(&Result, TextFault::Syntax, Report.Offset, Report.Fault);
        return Result;
      }
    }
    if (Text.empty()) {
      Report.Fault = PathFaultEmptyNode;
      Result.Error = DescribeTextFault(Report, Text);
      SetFault(&Result, TextFault::Syntax, Report.Offset, Report.Fault);
      return Result;
    }
    Result.Ok = Read.AddNode(Text, 0, Text.size());
    Read.FinishNotes();
    return Result;
  }

  PathTextCursor Cursor = {Text.c_str(), 0, 0, 0, 0};
  bool NodeInInstance = false;
  auto EmptyInstance = [&](uint64_t Offset) {
    PathReport Empty = {};
    Empty.Fault = PathFaultEmptyNode;
    Empty.Offset = Offset;
    Result.Error = DescribeTextFault(Empty, Text);
    SetFault(&Result, TextFault::Syntax, Offset, PathFaultEmptyNode);
    return Result;
  };
  for (;;) {
    PathTextElement Element;
    PathReport Report = {};
    EFI_STATUS Status = NextPathTextElement(&Cursor, &Element, &Report);
    if (Status == EFI_NOT_FOUND) {
      break;
    }
    if (EFI_ERROR(Status)) {
      // What follows an efibootmgr line's path is the entry's optional data.
      if (Options.WithinLine && Report.Fault == PathFaultTextAfterNode && Report.Offset > 0 &&
          Text[Report.Offset - 1] == u')') {
        std::string OptionalData = Utf16ToUtf8(Text.substr(Report.Offset));
        Text.erase(Report.Offset);
        TextOptions Again = Options;
        Again.WithinLine = false;
        Result = ReadPathText(std::move(Text), Again);
        Result.Line.HaveOptionalData = true;
        Result.Line.OptionalData = OptionalData;
        return Result;
      }
      Result.Error = LooksPreUefi(Text) ? "offset 0: " + std::string(PreUefiMessage) : DescribeTextFault(Report, Text);
      if (LooksPreUefi(Text)) {
        SetFault(&Result, TextFault::UnknownKeyword, 0);
      } else {
        SetFault(&Result, TextFault::Syntax, Report.Offset, Report.Fault);
      }
      return Result;
    }
    // An instance without a node is refused as an empty node is between two '/'.
    if (Element.EndsInstance && !NodeInInstance) {
      return EmptyInstance(Element.Offset);
    }
    NodeInInstance = !Element.EndsInstance;
    if (Element.EndsInstance) {
      Read.AddEndInstance();
      continue;
    }
    if (!Read.AddNode(Text, Element.Offset, Element.Length)) {
      return Result;
    }
  }
  if (!NodeInInstance && !Text.empty()) {
    return EmptyInstance(Text.size());
  }
  Read.AddEndEntire();
  Read.FinishNotes();
  Result.Ok = true;
  return Result;
}

namespace {

// What a node's text holds that its read-back checks are about, from one look at each
// character: a surrogate without its other half, which UTF-8 cannot carry, and the
// first character that cuts the text where a path's text is cut into nodes (outside
// parentheses, '/' and ','; a ')' without its '('; '(' for one never closed), or 0.
struct TextLook {
  bool LoneSurrogate;
  bool Blank;  // a blank or a line end, which the strict reader may trim
  char16_t Separator;
};

bool IsTrimmed(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

TextLook LookAt(const char16_t* Text, size_t Count) {
  TextLook Look = {false, false, 0};
  int Depth = 0;
  bool Cut = false;
  for (size_t I = 0; I < Count; I++) {
    char16_t C = Text[I];
    // The parentheses and separators lie at or below '/', the surrogates from U+D800.
    if (C > u'/' && C < 0xD800) {
      continue;
    }
    if (C >= 0xD800) {
      if (C <= 0xDFFF) {
        if (C > 0xDBFF || I + 1 == Count || Text[I + 1] < 0xDC00 || Text[I + 1] > 0xDFFF) {
          Look.LoneSurrogate = true;
          return Look;
        }
        I++;
      }
      continue;
    }
    Look.Blank = Look.Blank || IsTrimmed(C);
    if (Cut) {
      continue;
    }
    if (C == u'(') {
      Depth++;
    } else if (C == u')') {
      if (--Depth < 0) {
        Look.Separator = C;
        Cut = true;
      }
    } else if (Depth == 0 && (C == u'/' || C == u',')) {
      Look.Separator = C;
      Cut = true;
    }
  }
  if (!Cut && Depth != 0) {
    Look.Separator = u'(';
  }
  return Look;
}

// The first letters of the entry names (Boot, Driver, SysPrep, PlatformRecovery) and
// room for one: most texts are told apart without a copy.
bool MayBeginAnEntryLine(const char16_t* Text, size_t Count) {
  return Count >= 9 && ((Text[0] == u'B' && Text[1] == u'o') || (Text[0] == u'D' && Text[1] == u'r') ||
                        (Text[0] == u'S' && Text[1] == u'y') || (Text[0] == u'P' && Text[1] == u'l'));
}

// True when the library's node parser reads the text as exactly the node's bytes.
bool ReadsBackAsTheNode(const EFI_DEVICE_PATH_PROTOCOL* Node, const char16_t* Text, size_t Count) {
  EFI_DEVICE_PATH_PROTOCOL* Read = nullptr;
  if (EFI_ERROR(DevicePathNodeFromText(Text, Count, &Read, nullptr))) {
    return false;
  }
  uint16_t Length = NodeLength(Node);
  bool Same = NodeLength(Read) == Length && std::equal(NodeBytes(Read), NodeBytes(Read) + Length, NodeBytes(Node));
  PoolFree(Read);
  return Same;
}

}  // namespace

std::string ReadBackProblem(const uint8_t* NodeStart, const char16_t* Text, size_t Count, bool First, bool Last,
                            bool InPath, ReadBack How) {
  const EFI_DEVICE_PATH_PROTOCOL* Node = (const EFI_DEVICE_PATH_PROTOCOL*)NodeStart;
  TextLook Look = LookAt(Text, Count);
  if (Look.LoneSurrogate) {
    return "it holds a character that UTF-8 cannot carry (a lone surrogate)";
  }
  if (InPath) {
    char16_t C = Look.Separator;
    if (C == u'/' || C == u',') {
      return std::string("the text holds '") + (char)C + "', which " +
             (C == u'/' ? "separates nodes" : "separates instances");
    }
    if (C != 0) {
      return "the text holds an unbalanced parenthesis";
    }
    if (First && MayBeginAnEntryLine(Text, Count) && EntryLineNameEnd(std::u16string(Text, Count)) != 0) {
      return "the text begins as an efibootmgr line (Boot#### and '*' or a blank), which the path is then read as";
    }
    if (Count != 0 && ((First && IsTrimmed(Text[0])) || (Last && IsTrimmed(Text[Count - 1])))) {
      return std::string("the text ") + (First && IsTrimmed(Text[0]) ? "begins" : "ends") +
             " with a blank, which a reader of the path trims";
    }
  }
  // The library keeps the blanks around a parameter that the strict reader trims, so
  // its reading stands for the strict one only in a text without blanks.
  if (How == ReadBack::Known ||
      (How == ReadBack::LibraryFirst && !Look.Blank && ReadsBackAsTheNode(Node, Text, Count))) {
    return "";
  }
  TextOptions Options;
  Options.NodeOnly = true;
  TextReading Reading = ReadPathText(std::u16string(Text, Count), Options);
  if (!Reading.Ok) {
    std::string Error = Reading.Error;
    size_t Colon = Error.find(": ");
    return "it reads back as an error: " + (Colon == std::string::npos ? Error : Error.substr(Colon + 2));
  }
  uint16_t Length = NodeLength(Node);
  if (Reading.Bytes.size() != Length || !std::equal(Reading.Bytes.begin(), Reading.Bytes.end(), NodeBytes(Node))) {
    return "it reads back as " + BytesToHex(Reading.Bytes.data(), Reading.Bytes.size()) + ", not as the node's " +
           BytesToHex(NodeBytes(Node), Length);
  }
  return "";
}
