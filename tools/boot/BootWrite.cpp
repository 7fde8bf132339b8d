// Changing the boot variables of an efivarfs folder, with a backup of each before.
#include "tools/boot/BootWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>

#include "devicepath/core/Bytes.h"
#include "devicepath/core/Node.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Pool.h"
#include "loadoption/LoadOption.h"
#include "path/DevicePath.h"
#include "tools/boot/BootEntries.h"
#include "tools/boot/Files.h"
#include "tools/boot/UbootVarFile.h"
#include "tools/boot/VarStore.h"
#include "tools/boot/VariableFiles.h"
#include "tools/reader/PathMatch.h"
#include "tools/reader/ToolText.h"

namespace {

// An entry bigger than this would not fit the firmware's variable store.
constexpr size_t MaxLoadOption = 65536;

// Text as a file-path name holds it: UTF-16LE and a terminating NUL.
std::vector<uint8_t> Utf16Bytes(const std::u16string& Text) {
  // The vector starts as zeros, and the extra unit is left so as the NUL: "hi" gives the six bytes
  // 68 00 69 00 00 00. Empty text gives the two NUL bytes.
  std::vector<uint8_t> Out((Text.size() + 1) * 2);
  for (size_t I = 0; I < Text.size(); I++) {
    WriteU16(&Out[2 * I], Text[I]);
  }
  return Out;
}

// A name that holds its own GUID (another vendor's variable, vars rm) is the file's.
std::string FileName(const std::string& Name) {
  // Plans use the short name for global variables, such as BootOrder, and the suffix is added only
  // here and so the same way for reading, writing and backup.
  return HasGuidSuffix(Name) ? Name : Name + "-" + GlobalVariableGuidText;
}
std::string PathOf(const std::string& Directory, const std::string& Name) { return Directory + "/" + FileName(Name); }

using Current = VariableState;

Current ReadCurrent(const std::string& Path) { return ReadVariableState(Path); }

// What a damaged variable is, and the one command that mends it.
std::string DamagedError(const std::string& Path, const std::string& Name, size_t Size) {
  std::string Mend = Name == "BootOrder"  ? "devpath boot order LIST writes a new one"
                     : Name == "BootNext" ? "devpath boot next --clear deletes it"
                     : Name == "Timeout"  ? "devpath boot timeout SECONDS writes a new one"
                                          : "devpath boot rm " + Name.substr(4) + " deletes it";
  return Path + ": a file of " + std::to_string(Size) +
         " bytes, shorter than its 4-byte attribute word (a write cut off): " + Mend +
         ", or devpath boot restore puts back a backup";
}

// What a plan reads of the folder, kept in the plan (when given) so that the write
// step can see whether another writer has changed it since. Only ENOENT is "absent":
// any other failure to look is the plan's error. Without Bytes, only whether it is
// there: an lstat.
bool Look(const std::string& Directory, const std::string& Name, bool Bytes, BootPlan* Plan, Current* Now,
          std::string* Error, bool RefuseDamaged = true) {
  // The one gate through which the planners read the folder. It fills Now, turns a failed look or
  // a cut-short file into an error, and on success adds a PlanRead. ApplyPlan reads each of those
  // again and refuses the plan when something differs.
  std::string Path = PathOf(Directory, Name);
  size_t Size = 0;
  if (Bytes) {
    *Now = ReadCurrent(Path);
    Size = Now->File.size();
  } else {
    *Now = Current();
    // lstat asks about the name itself, so a symbolic link counts as present whether or not its
    // target exists.
    struct stat Info;
    Now->Present = lstat(Path.c_str(), &Info) == 0;
    if (!Now->Present && errno != ENOENT) {
      Now->Error = Path + ": " + std::strerror(errno);
    }
    // The same limit of 4 bytes that the full read goes by, taken from the size alone. Only a
    // regular file is judged, since the size of something else says nothing about an attribute
    // word.
    Now->Damaged = Now->Present && S_ISREG(Info.st_mode) && Info.st_size < 4;
    Size = Now->Present ? (size_t)Info.st_size : 0;
  }
  if (!Now->Error.empty()) {
    *Error = Now->Error;
    return false;
  }
  // Commands that mend a cut-short variable pass RefuseDamaged as false and get Damaged set
  // instead of an error.
  if (Now->Damaged && RefuseDamaged) {
    *Error = DamagedError(Path, Name, Size);
    return false;
  }
  if (Plan != nullptr) {
    PlanRead Read;
    Read.Name = Name;
    Read.Present = Now->Present;
    // Tells ApplyPlan how much to compare. When only presence was looked at, File is empty and
    // must not be held against the bytes that are there.
    Read.BytesKnown = Bytes;
    Read.File = Now->File;
    Plan->Read.push_back(Read);
  }
  return true;
}

// Whether the variable is there; false with the error when the look failed, or when
// it is cut short unless RefuseDamaged is false. Without a plan the look is not kept.
bool Exists(const std::string& Directory, const std::string& Name, BootPlan* Plan, bool* Present, std::string* Error,
            bool RefuseDamaged = true) {
  // Now is local because only presence is wanted. A null Plan makes a look that ApplyPlan will not
  // check again, as PlanAdd uses while it searches for a free number.
  Current Now;
  if (!Look(Directory, Name, false, Plan, &Now, Error, RefuseDamaged)) {
    return false;
  }
  *Present = Now.Present;
  return true;
}

// A variable of boot numbers: Present and its values, or false with the error;
// Unreadable, when given, tells a failed look from numbers that do not decode.
bool ReadNumbers(const std::string& Directory, const std::string& Name, bool List, BootPlan* Plan, bool* Present,
                 std::vector<uint16_t>* Values, std::string* Error, bool* Unreadable = nullptr) {
  // Cleared first, so an absent variable and a failed look both leave Values empty, whatever the
  // caller had in it.
  Values->clear();
  Current Now;
  bool Looked = Look(Directory, Name, true, Plan, &Now, Error);
  *Present = Now.Present;
  if (Unreadable != nullptr) {
    *Unreadable = !Looked;
  }
  if (!Looked) {
    return false;
  }
  std::string Why;
  // Look has refused files shorter than the attribute word, so the subtraction cannot wrap. An
  // absent variable is no error: the function returns true with Present false and no values.
  if (Now.Present && !DecodeNumbers(Now.File.data() + 4, Now.File.size() - 4, List, Values, &Why)) {
    *Error = Name + ": " + Why +
             (Name == "BootOrder"  ? " (devpath boot order writes a new one)"
              : Name == "BootNext" ? " (devpath boot next --clear deletes it)"
                                   : "");
    return false;
  }
  return true;
}

std::vector<uint8_t> NumbersData(const std::vector<uint16_t>& Values) {
  // Each number takes two bytes, low byte first: {0x0001, 0x00AF} gives 01 00 AF 00. This is the
  // data alone, and ApplyPlan puts the attribute word in front.
  std::vector<uint8_t> Data(Values.size() * 2);
  for (size_t I = 0; I < Values.size(); I++) {
    WriteU16(&Data[2 * I], Values[I]);
  }
  return Data;
}

VariableChange Write(const std::string& Name, std::vector<uint8_t> Data) {
  VariableChange Change;
  Change.Name = Name;
  Change.Data = std::move(Data);
  return Change;
}

VariableChange Delete(const std::string& Name) {
  VariableChange Change;
  Change.Name = Name;
  Change.Delete = true;
  return Change;
}

BootPlan Failed(const std::string& Error) {
  // Starts from a fresh plan, so the reads and changes gathered before the failure are dropped
  // with the old one.
  BootPlan Plan;
  Plan.Error = Error;
  return Plan;
}

// An error in the command's own arguments.
BootPlan Misused(const std::string& Error) {
  BootPlan Plan = Failed(Error);
  Plan.UsageError = true;
  return Plan;
}

// BootOrder as the commands need it: valid, or an error.
bool ReadOrder(const std::string& Directory, BootPlan* Plan, std::vector<uint16_t>* Order, std::string* Error,
               EntryKind Kind = EntryKind::Boot) {
  bool Present;
  // An absent order counts as an empty one, so the first entry added can start it. Present is
  // thrown away for that reason.
  return ReadNumbers(Directory, OrderName(Kind), true, Plan, &Present, Order, Error);
}

const EntryKind EntryKinds[] = {EntryKind::Boot, EntryKind::Driver, EntryKind::SysPrep};

const char* PrefixOf(EntryKind Kind) {
  return Kind == EntryKind::Boot ? "Boot" : Kind == EntryKind::Driver ? "Driver" : "SysPrep";
}

// Name is Kind's entry ####, four upper-case digits; its number in *Number.
bool IsEntryName(const std::string& Name, EntryKind Kind, uint16_t* Number = nullptr) {
  std::string Prefix = PrefixOf(Kind);
  uint16_t Value;
  // The number is turned back into a name and compared, which refuses lower-case digits: Boot00af
  // parses as 0x00AF, but EntryName gives Boot00AF. The length is tested first so that substr
  // stays in range.
  if (Name.size() != Prefix.size() + 4 || Name.compare(0, Prefix.size(), Prefix) != 0 ||
      !ParseBootNumber(Name.substr(Prefix.size()), &Value) || EntryName(Kind, Value) != Name) {
    return false;
  }
  if (Number != nullptr) {
    *Number = Value;
  }
  return true;
}

bool IsBootName(const std::string& Name) { return IsEntryName(Name, EntryKind::Boot); }

// Any kind's entry.
bool IsAnyEntryName(const std::string& Name) {
  return std::any_of(std::begin(EntryKinds), std::end(EntryKinds), [&](EntryKind K) { return IsEntryName(Name, K); });
}

bool IsWritableName(const std::string& Name) {
  // The names PlanRestore accepts under the global GUID. A file in the backup folder with some
  // other name is reported as a stranger and stops the restore.
  return IsAnyEntryName(Name) || Name == "BootOrder" || Name == "DriverOrder" || Name == "SysPrepOrder" ||
         Name == "BootNext" || Name == "Timeout" || Name == "OsIndications";
}

std::string Joined(const std::vector<std::string>& Items, const char* Separator) {
  std::string Out;
  for (const std::string& Item : Items) {
    Out += (Out.empty() ? "" : Separator) + Item;
  }
  return Out;
}

// Creates each missing folder of Path; true when it is a folder at the end.
bool MakeFolders(const std::string& Path, std::string* Error) {
  // Starts at 1 to step over the leading "/". For "/a/b" it makes "/a" and then "/a/b"; the end of
  // the text counts as the last separator.
  for (size_t At = 1; At <= Path.size(); At++) {
    if (At != Path.size() && Path[At] != '/') {
      continue;
    }
    std::string Part = Path.substr(0, At);
    // EEXIST is let through even when the thing there is a file. The stat after the loop settles
    // whether the end of the path is a folder.
    if (mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST) {
      *Error = Part + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat Info;
  if (stat(Path.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode)) {
    *Error = Path + ": not a folder";
    return false;
  }
  return true;
}

// Codes by which a file system says that it has no such flags, as against a real failure to read
// them.
bool Unsupported(int Code) { return Code == ENOTTY || Code == EOPNOTSUPP || Code == EINVAL || Code == ENOSYS; }

// efivarfs marks some variables immutable; the flag must go before the file is
// replaced or removed. A folder without the flags has nothing to clear. False with
// errno the failure's code.
bool ClearImmutable(const std::string& Path, std::string* Error) {
  // O_NOFOLLOW refuses a symbolic link, so the flags of another file are not touched, and
  // O_NONBLOCK keeps the open from waiting if the name is a FIFO.
  int Descriptor = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (Descriptor < 0) {
    *Error = Path + ": " + std::strerror(errno);
    return false;
  }
  int Code = 0;
  int Flags = 0;
  bool Ok = true;
  if (ioctl(Descriptor, FS_IOC_GETFLAGS, &Flags) != 0) {
    Ok = Unsupported(errno);
    if (!Ok) {
      Code = errno;
      *Error = Path + ": reading its flags: " + std::strerror(errno);
    }
  } else if (Flags & FS_IMMUTABLE_FL) {
    // Only the immutable bit is taken out, and the other flags are written back as they were read.
    Flags &= ~FS_IMMUTABLE_FL;
    if (ioctl(Descriptor, FS_IOC_SETFLAGS, &Flags) != 0) {
      Ok = false;
      Code = errno;
      *Error = Path + ": clearing its immutable flag: " + std::strerror(errno);
    }
  }
  close(Descriptor);
  // close may change errno, and ApplyPlan reads errno for its advice, so the saved code is put
  // back last. On success it is 0.
  errno = Code;
  return Ok;
}

std::string TimeStamp() {
  time_t Now = time(nullptr);
  struct tm Parts;
  // The text stands as it is when the time cannot be broken down, so the folder still gets a
  // usable name. Otherwise the stamp is in UTC.
  char Text[32] = "unknown-time";
  if (gmtime_r(&Now, &Parts) != nullptr) {
    strftime(Text, sizeof(Text), "%Y%m%dT%H%M%SZ", &Parts);
  }
  return Text;
}

// A fresh folder under Root named by the time, with -2, -3... after a name in use.
bool MakeTimeFolder(const std::string& Root, std::string* Folder, std::string* Error) {
  if (!MakeFolders(Root, Error)) {
    return false;
  }
  std::string Stamp = TimeStamp();
  // mkdir itself tests whether the name is free, so two commands in the same second cannot end up
  // with the same folder. The names tried are the stamp, then the stamp with -2 and so on up to
  // -999; an error other than EEXIST stops at once.
  for (int Try = 1; Try < 1000; Try++) {
    *Folder = Root + "/" + Stamp + (Try == 1 ? "" : "-" + std::to_string(Try));
    if (mkdir(Folder->c_str(), 0700) == 0) {
      return true;
    }
    if (errno != EEXIST) {
      *Error = *Folder + ": " + std::strerror(errno);
      return false;
    }
  }
  *Error = Root + ": no free folder name for " + Stamp;
  return false;
}

// Ends the name of an empty backup file that stands for a variable that was not there. ApplyPlan
// writes such files and PlanRestore turns them into deletions.
const char AbsentSuffix[] = ".absent";

// The Boot#### entries of the folder, by number.
std::vector<uint16_t> EntryNumbers(const std::string& Directory) {
  std::vector<uint16_t> Numbers;
  DIR* Handle = opendir(Directory.c_str());
  if (Handle == nullptr) {
    // A folder that cannot be opened gives no numbers. The list only feeds warnings, so this stops
    // no plan.
    return Numbers;
  }
  const std::string Suffix = std::string("-") + GlobalVariableGuidText;
  while (struct dirent* Entry = readdir(Handle)) {
    std::string File = Entry->d_name;
    uint16_t Number;
    // "Boot" and four digits are 8 characters, so the size test fixes where the suffix must start.
    // IsBootName then lets only upper-case digits through.
    if (File.size() == 8 + Suffix.size() && File.compare(8, std::string::npos, Suffix) == 0 &&
        IsBootName(File.substr(0, 8)) && ParseBootNumber(File.substr(0, 8), &Number)) {
      Numbers.push_back(Number);
    }
  }
  closedir(Handle);
  std::sort(Numbers.begin(), Numbers.end());
  return Numbers;
}

// When a plan changes BootOrder, a warning for each entry that is there after the plan
// and in no BootOrder: the firmware would not offer it. A restore of a backup taken
// before a later add leaves that entry out so.
void OrphanWarnings(const std::string& Directory, BootPlan* Plan) {
  // Works out the state after the plan. It starts from the entries in the folder now, adds those
  // the plan writes and takes out those it deletes. With 0001 and 0002 there and a new order of
  // 0001 alone, Boot0002 gets the warning.
  const VariableChange* Order = nullptr;
  std::set<uint16_t> Entries;
  for (uint16_t Number : EntryNumbers(Directory)) {
    Entries.insert(Number);
  }
  for (const VariableChange& Change : Plan->Changes) {
    uint16_t Number;
    if (Change.Name == "BootOrder") {
      Order = &Change;
    } else if (IsBootName(Change.Name) && ParseBootNumber(Change.Name, &Number)) {
      if (Change.Delete) {
        Entries.erase(Number);
      } else {
        Entries.insert(Number);
      }
    }
  }
  // A plan that leaves BootOrder alone orphans nothing by its order, and so one for DriverOrder or
  // SysPrepOrder ends here too.
  if (Order == nullptr) {
    return;
  }
  std::vector<uint16_t> Listed;
  std::string Why;
  // A deleted BootOrder leaves Listed empty, so each remaining entry is warned about. An order
  // that does not decode gives no warnings at all.
  if (!Order->Delete && !DecodeNumbers(Order->Data.data(), Order->Data.size(), true, &Listed, &Why)) {
    return;
  }
  std::vector<std::string> Left;
  for (uint16_t Number : Entries) {
    if (std::find(Listed.begin(), Listed.end(), Number) == Listed.end()) {
      Left.push_back(BootName(Number));
    }
  }
  if (!Left.empty()) {
    Plan->Warnings.push_back(Joined(Left, ", ") + (Left.size() == 1 ? " exists" : " exist") +
                             " but would be in no BootOrder: the firmware would not offer " +
                             (Left.size() == 1 ? "it" : "them") + " (devpath boot order puts " +
                             (Left.size() == 1 ? "it" : "them") + " back)");
  }
}

}  // namespace

bool ParseBootNumber(const std::string& Text, uint16_t* Number) {
  std::string Digits = Text.compare(0, 4, "Boot") == 0 ? Text.substr(4) : Text;
  // A bare number may have one to four digits, but after "Boot" there must be exactly four: "1"
  // and "Boot0001" both give 0x0001, while "Boot1" is refused.
  if (Digits.empty() || Digits.size() > 4 || (Digits.size() != 4 && Digits.size() != Text.size())) {
    return false;
  }
  unsigned Value = 0;
  for (char C : Digits) {
    int Digit = C >= '0' && C <= '9'   ? C - '0'
                : C >= 'a' && C <= 'f' ? C - 'a' + 10
                : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                       : -1;
    if (Digit < 0) {
      return false;
    }
    // Each digit moves the earlier ones up by four bits: "1A" gives 1, then 0x1A. With four digits
    // at most the value fits 16 bits, so the cast below loses nothing.
    Value = Value << 4 | (unsigned)Digit;
  }
  *Number = (uint16_t)Value;
  return true;
}

std::string BootName(uint16_t Number) { return Format("Boot%04X", (unsigned)Number); }

std::string EntryName(EntryKind Kind, uint16_t Number) {
  return std::string(PrefixOf(Kind)) + Format("%04X", (unsigned)Number);
}

std::string OrderName(EntryKind Kind) { return std::string(PrefixOf(Kind)) + "Order"; }

bool ParseEntryKind(const std::string& Word, EntryKind* Kind) {
  // The words are matched exactly, in lower case. *Kind is left alone when none fits.
  const std::pair<const char*, EntryKind> Words[] = {
      {"boot", EntryKind::Boot}, {"driver", EntryKind::Driver}, {"sysprep", EntryKind::SysPrep}};
  for (const auto& [Text, Value] : Words) {
    if (Word == Text) {
      *Kind = Value;
      return true;
    }
  }
  return false;
}

bool LoaderPath(const std::string& Loader, std::u16string* Path, std::string* Error) {
  // On success *Path holds the converted loader. It is filled before the checks, so after a false
  // return its contents may be a path that was refused.
  size_t Bad = 0;
  if (!Utf8ToUtf16(Loader, Path, &Bad)) {
    *Error = "--loader: byte " + std::to_string(Bad) + " is not valid UTF-8";
    return false;
  }
  if (Path->empty() || (*Path)[0] != u'\\') {
    *Error = "--loader: the path on the partition starts with '\\', as in \\EFI\\debian\\grubx64.efi";
    return false;
  }
  for (char16_t C : *Path) {
    if (C == u'/') {
      *Error = "--loader: '/' is not a separator on the partition: write '\\' (quote the path for the shell)";
      return false;
    }
    if (C < 0x20 || C == 0x7F || std::u16string(u"\"*:<>?|").find(C) != std::u16string::npos) {
      *Error = "--loader: " + EscapeForTerminal(Loader) + ": a character no FAT file name holds";
      return false;
    }
  }
  // Goes through the components between backslashes, starting after the first one. "\EFI\x.efi"
  // gives "EFI" and "x.efi". A lone "\" or one at the end gives an empty component and is refused.
  for (size_t Start = 1;;) {
    size_t End = std::min(Path->find(u'\\', Start), Path->size());
    std::u16string Part = Path->substr(Start, End - Start);
    if (Part.empty() || Part == u"." || Part == u"..") {
      *Error = "--loader: " + EscapeForTerminal(Loader) + ": every component is a name, not empty, \".\" or \"..\"";
      return false;
    }
    if (End == Path->size()) {
      break;
    }
    Start = End + 1;
  }
  // A device path node has a 16-bit length that counts its header, the UTF-16 text and the NUL, so
  // a longer path could not be written as one node.
  if ((Path->size() + 1) * 2 + sizeof(FilePathNode) > 0xFFFF) {
    *Error = "--loader: too long for a file-path node";
    return false;
  }
  return true;
}

bool HardDriveFilePath(const HardDriveTarget& Target, const std::u16string& Loader, std::vector<uint8_t>* Path,
                       std::string* Error) {
  EFI_DEVICE_PATH_PROTOCOL* Drive = CreateNode(MediaDevicePathType, MediaHardDriveSubType, sizeof(HardDriveNode));
  EFI_DEVICE_PATH_PROTOCOL* File = nullptr;
  PathReport Report = {};
  // When CreateNode fails the text is not converted at all, because of the short circuit, and File
  // stays null.
  if (Drive == nullptr || EFI_ERROR(FilePathNodeFromText(Loader.data(), Loader.size(), &File, &Report))) {
    PoolFree(Drive);
    *Error = "--loader: no memory for the device path";
    return false;
  }
  HardDriveNode* Hd = (HardDriveNode*)Drive;
  WriteU32(Hd->PartitionNumber, Target.Number);
  WriteU64(Hd->PartitionStart, Target.Start);
  WriteU64(Hd->PartitionSize, Target.Size);
  // A GPT signature is the partition's 16-byte GUID, an MBR one the disk's 4-byte number. The
  // format and signature type below come from the same flag, so the three fields agree.
  CopyBytes(Hd->Signature, Target.Signature, Target.Gpt ? 16 : 4);
  Hd->PartitionFormat = Target.Gpt ? PartitionFormatGpt : PartitionFormatMbr;
  Hd->SignatureType = Target.Gpt ? SignatureTypeGuid : SignatureTypeMbr;
  const uint8_t* End = (const uint8_t*)&EndEntireNode;
  // The nodes are copied in the order HD, file path, end, into the caller's vector. DriveNode in
  // the entry search relies on the HD node being first. The two pool nodes are freed afterwards,
  // since the vector holds its own copy.
  Path->assign(NodeBytes(Drive), NodeBytes(Drive) + NodeLength(Drive));
  Path->insert(Path->end(), NodeBytes(File), NodeBytes(File) + NodeLength(File));
  Path->insert(Path->end(), End, End + sizeof(EndEntireNode));
  PoolFree(Drive);
  PoolFree(File);
  return true;
}

bool LabelText(const std::string& Label, std::u16string* Description, std::string* Error) {
  size_t Bad = 0;
  if (!Utf8ToUtf16(Label, Description, &Bad)) {
    *Error = "--label: byte " + std::to_string(Bad) + " is not valid UTF-8";
    return false;
  }
  if (Description->empty()) {
    *Error = "--label: the entry needs a name for the boot menu";
    return false;
  }
  for (char16_t C : *Description) {
    // The second range is DEL and the C1 controls, 0x7F to 0x9F. A no-break space, 0xA0, is the
    // first character above it that is let through.
    if (C < 0x20 || (C >= 0x7F && C < 0xA0)) {
      *Error = "--label: " + EscapeForTerminal(Label) + ": control characters do not belong in a boot menu";
      return false;
    }
  }
  return true;
}

bool BuildLoadOption(uint32_t Attributes, const std::string& Label, const std::vector<uint8_t>& Paths,
                     const std::vector<uint8_t>& OptionalData, std::vector<uint8_t>* Option, std::string* Error) {
  std::u16string Description;
  if (!LabelText(Label, &Description, Error)) {
    return false;
  }
  // The size is worked out first because 0 is how a path list too long for its 16-bit length field
  // is reported. The cast of Paths.size() below depends on this check.
  uint64_t Size = LoadOptionSize(Description.size(), Paths.size(), OptionalData.size());
  if (Size == 0) {
    *Error = "the device path is too long for FilePathListLength";
    return false;
  }
  Option->assign(Size, 0);
  WriteLoadOption(Option->data(), Attributes, Description.data(), Description.size(), Paths.data(),
                  (uint16_t)Paths.size(), OptionalData.data(), OptionalData.size());
  if (Option->size() > MaxLoadOption) {
    *Error = Format("the entry would be %zu bytes, more than a firmware variable store keeps (at most %zu)",
                    Option->size(), MaxLoadOption);
    return false;
  }
  return true;
}

bool OptionalDataFromText(const std::string& Text, std::vector<uint8_t>* Data, std::string* Error) {
  std::u16string Wide;
  size_t Bad = 0;
  if (!Utf8ToUtf16(Text, &Wide, &Bad)) {
    *Error = "--data-text: byte " + std::to_string(Bad) + " is not valid UTF-8";
    return false;
  }
  *Data = Utf16Bytes(Wide);
  return true;
}

BootPlan PlanAdd(const std::string& Directory, const AddRequest& Request) {
  std::string Error;
  std::vector<uint8_t> Paths;
  std::vector<uint8_t> Option;
  // A ready-made path in the request wins over the partition and loader. The option is built
  // before the folder is read, so a bad label or an over-long path fails without a look at the
  // variables.
  if (!Request.Path.empty()) {
    Paths = Request.Path;
  } else if (!HardDriveFilePath(Request.Target, Request.Loader, &Paths, &Error)) {
    return Failed(Error);
  }
  // Explicit attributes win even when Inactive is set too. Without them the entry is active unless
  // Inactive asks for 0.
  uint32_t Attributes = Request.HaveAttributes ? Request.Attributes : Request.Inactive ? 0 : LoadOptionActive;
  if (!BuildLoadOption(Attributes, Request.Label, Paths, Request.OptionalData, &Option, &Error)) {
    return Failed(Error);
  }
  BootPlan Plan;
  std::vector<uint16_t> Order;
  if (!ReadOrder(Directory, &Plan, &Order, &Error, Request.Kind)) {
    return Failed(Error);
  }
  // Wider than 16 bits on purpose: the search below must be able to reach 0x10000 to tell that
  // every number is taken.
  uint32_t Number = Request.Number;
  if (Request.HaveNumber) {
    bool Present;
    // An entry cut short is there: --replace writes over it.
    if (!Exists(Directory, EntryName(Request.Kind, Request.Number), &Plan, &Present, &Error, false)) {
      return Failed(Error);
    }
    // Present was looked up without refusing a damaged file, so a cut-short entry also needs
    // Replace before it is written over.
    if (Present && !Request.Replace) {
      return Failed("add: " + EntryName(Request.Kind, Request.Number) +
                    " exists (--replace writes the new entry in its place)");
    }
  } else {
    // A number an order or BootNext still names is not free: its entry would take the
    // old entry's place there.
    std::vector<bool> Taken(1 << 16);
    for (uint16_t Listed : Order) {
      Taken[Listed] = true;
    }
    if (Request.Kind == EntryKind::Boot) {
      bool NextPresent;
      std::vector<uint16_t> Next;
      bool Unreadable = false;
      // A BootNext whose data does not decode reserves nothing and the search goes on. A failed
      // look, or a cut-short file, sets Unreadable and stops the plan below.
      if (ReadNumbers(Directory, "BootNext", false, &Plan, &NextPresent, &Next, &Error, &Unreadable) && !Next.empty()) {
        Taken[Next[0]] = true;
      }
      if (Unreadable) {
        return Failed(Error);
      }
    }
    // The number's entry is made with O_EXCL: one there by then stops the write. A
    // number whose entry is cut short is taken too.
    Number = 0;
    // Numbers already taken are stepped over without a look at the folder. With 0000 and 0002 in
    // the order and a Boot0001 file in no order, the search passes all three and stops at 0003.
    // These looks are not kept in the plan.
    for (bool Present = true; Number <= 0xFFFF; Number++) {
      if (!Taken[Number] &&
          !Exists(Directory, EntryName(Request.Kind, (uint16_t)Number), nullptr, &Present, &Error, false)) {
        return Failed(Error);
      }
      if (!Taken[Number] && !Present) {
        break;
      }
    }
    if (Number > 0xFFFF) {
      return Failed("every number from 0000 to FFFF is taken");
    }
  }
  Plan.Ok = true;
  Plan.NewEntry = EntryName(Request.Kind, (uint16_t)Number);
  Plan.Changes.push_back(Write(Plan.NewEntry, Option));
  // Only a number given by the caller can be in the order already, since the search above skips
  // the listed ones.
  bool Listed = std::find(Order.begin(), Order.end(), (uint16_t)Number) != Order.end();
  if (Request.NoOrder || Listed) {
    if (Listed && !Request.NoOrder) {
      Plan.Notes.push_back(OrderName(Request.Kind) + " names " + Plan.NewEntry + " already: its place is kept");
    }
    return Plan;
  }
  if (Request.Last) {
    Order.push_back((uint16_t)Number);
  } else {
    // Without Last the new entry goes to the front of the order, where the firmware tries it
    // first. Its own write is in the plan before the order's, so the order does not name an entry
    // that is not yet there.
    Order.insert(Order.begin(), (uint16_t)Number);
  }
  Plan.Changes.push_back(Write(OrderName(Request.Kind), NumbersData(Order)));
  return Plan;
}

BootPlan PlanRemove(const std::string& Directory, uint16_t Number, EntryKind Kind) {
  std::string Name = EntryName(Kind, Number);
  std::string Order = OrderName(Kind);
  BootPlan Plan;
  std::vector<uint16_t> Numbers;
  std::string Error;
  if (!ReadOrder(Directory, &Plan, &Numbers, &Error, Kind)) {
    return Failed(Error);
  }
  bool NextPresent;
  std::vector<uint16_t> Next;
  // BootNext is looked at for Boot entries only, as it names no other kind. For the others Next
  // stays empty and IsNext is false.
  if (Kind == EntryKind::Boot && !ReadNumbers(Directory, "BootNext", false, &Plan, &NextPresent, &Next, &Error)) {
    return Failed(Error);
  }
  bool Present;
  // A cut-short entry is deleted: rm is what mends it.
  if (!Exists(Directory, Name, &Plan, &Present, &Error, false)) {
    return Failed(Error);
  }
  bool InOrder = std::find(Numbers.begin(), Numbers.end(), Number) != Numbers.end();
  bool IsNext = !Next.empty() && Next[0] == Number;
  // A number that only an order or BootNext still names can be removed too, which clears a
  // reference to an entry that is gone. It is an error only when nothing is left to do.
  if (!Present && !InOrder && !IsNext) {
    return Failed(Name + ": no such entry, and neither " + Order +
                  (Kind == EntryKind::Boot ? " nor BootNext names it" : " names it"));
  }
  Plan.Ok = true;
  // The references go first, so that no order names the entry once it is gone.
  if (InOrder) {
    Numbers.erase(std::remove(Numbers.begin(), Numbers.end(), Number), Numbers.end());
    // An order that would become empty is deleted instead of written without data. Removing 0001
    // from 0001,0003 writes 0003, and removing 0003 after that deletes the order.
    Plan.Changes.push_back(Numbers.empty() ? Delete(Order) : Write(Order, NumbersData(Numbers)));
  }
  if (IsNext) {
    Plan.Changes.push_back(Delete("BootNext"));
  }
  if (Present) {
    Plan.Changes.push_back(Delete(Name));
  } else {
    Plan.Notes.push_back(Name + " does not exist; only what names it is removed");
  }
  return Plan;
}

BootPlan PlanOrder(const std::string& Directory, const std::string& List, bool Force, EntryKind Kind) {
  BootPlan Plan;
  std::string Error;
  std::vector<uint16_t> Order;
  std::vector<bool> Seen(1 << 16);
  std::vector<std::string> Missing;
  // Takes the list apart at the commas. "1,2" gives 0001 and 0002, while an empty list, "1,,2" or
  // a comma at the end gives an empty item, which ParseBootNumber refuses. The present order is
  // not read: it is replaced whatever it holds, even when cut short.
  for (size_t Start = 0;;) {
    size_t End = std::min(List.find(',', Start), List.size());
    std::string Item = List.substr(Start, End - Start);
    uint16_t Number;
    if (!ParseBootNumber(Item, &Number)) {
      return Misused("order: \"" + EscapeForTerminal(Item) + "\" is not a boot number (one to four hex digits)");
    }
    // Repeats are found by value and not by text, so "1,0001" is refused as well.
    if (Seen[Number]) {
      return Misused("order: " + EntryName(Kind, Number).substr(std::strlen(PrefixOf(Kind))) + " is listed twice");
    }
    Seen[Number] = true;
    Order.push_back(Number);
    bool Present;
    if (!Exists(Directory, EntryName(Kind, Number), &Plan, &Present, &Error)) {
      return Failed(Error);
    }
    if (!Present) {
      Missing.push_back(EntryName(Kind, Number));
    }
    if (End == List.size()) {
      break;
    }
    Start = End + 1;
  }
  if (!Missing.empty()) {
    std::string Names = Joined(Missing, ", ");
    // The missing entries are gathered first, so that the one message names all of them. Force
    // turns the error into a note.
    if (!Force) {
      return Failed("order: no " + Names + " entry (--force writes the order all the same)");
    }
    Plan.Notes.push_back(OrderName(Kind) + " names " + Names + ", which does not exist");
  }
  Plan.Ok = true;
  Plan.Changes.push_back(Write(OrderName(Kind), NumbersData(Order)));
  return Plan;
}

BootPlan PlanOrderDelete(const std::string& Directory, EntryKind Kind) {
  BootPlan Plan;
  bool Present;
  std::string Error;
  if (!Exists(Directory, OrderName(Kind), &Plan, &Present, &Error)) {
    return Failed(Error);
  }
  Plan.Ok = true;
  // With no order there the plan has no changes but is still Ok, and ApplyPlan reports that there
  // is nothing to change.
  if (Present) {
    Plan.Changes.push_back(Delete(OrderName(Kind)));
  }
  OrphanWarnings(Directory, &Plan);
  return Plan;
}

BootPlan PlanTimeoutDelete(const std::string& Directory) {
  BootPlan Plan;
  bool Present;
  std::string Error;
  if (!Exists(Directory, "Timeout", &Plan, &Present, &Error)) {
    return Failed(Error);
  }
  Plan.Ok = true;
  // As for an order, a Timeout that is not there is no failure: the plan is Ok with nothing in it.
  if (Present) {
    Plan.Changes.push_back(Delete("Timeout"));
  }
  return Plan;
}

namespace {

// Two entries' path lists and optional data (what follows the description) repeat each
// other: the first paths mean the same target (MatchPaths), and the rest is the same
// bytes.
bool SameTargetAndData(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  std::vector<uint8_t> PathA = FirstPathOfList(A.data(), A.size());
  std::vector<uint8_t> PathB = FirstPathOfList(B.data(), B.size());
  // When one of the lists has no first path that can be read, only the same bytes count as the
  // same.
  if (PathA.empty() || PathB.empty()) {
    return A == B;
  }
  // The first paths may differ in bytes and still match, even in length, so the rest is compared
  // from each one's own end. Entries that load the same file with different optional data stay
  // apart.
  return MatchPaths(PathA, PathB) != PathMatch::Different &&
         std::equal(A.begin() + (ptrdiff_t)PathA.size(), A.end(), B.begin() + (ptrdiff_t)PathB.size(), B.end());
}

}  // namespace

BootPlan PlanDedupe(const std::string& Directory, bool Entries, EntryKind Kind) {
  BootPlan Plan;
  std::vector<uint16_t> Order;
  std::string Error;
  if (!ReadOrder(Directory, &Plan, &Order, &Error, Kind)) {
    return Failed(Error);
  }
  std::vector<uint16_t> Kept;
  std::vector<std::string> Repeats;
  std::vector<std::string> Duplicates;
  std::vector<bool> Seen(1 << 16);
  // Each entry kept, by its path list and optional data: the first in the order wins.
  std::vector<std::pair<std::vector<uint8_t>, uint16_t>> Meanings;
  // One pass over the order. A number seen before is dropped from the order only, and an entry
  // that means the same as an earlier one is dropped and also deleted. With 0001,0002,0001,0003,
  // where 0003 repeats 0001, the order becomes 0001,0002 and entry 0003 is deleted.
  for (uint16_t Number : Order) {
    if (Seen[Number]) {
      Repeats.push_back(EntryName(Kind, Number));
      continue;
    }
    Seen[Number] = true;
    // Entries are read only when asked for; otherwise the pass just takes repeated numbers out.
    if (Entries) {
      Current Now;
      if (!Look(Directory, EntryName(Kind, Number), true, &Plan, &Now, &Error)) {
        return Failed(Error);
      }
      LoadOptionLayout Layout;
      // An entry that is absent or does not decode has no meaning to compare, so it keeps its
      // place in the order.
      if (Now.Present && ReadLoadOption(Now.File.data() + 4, Now.File.size() - 4, &Layout) == LoadOptionFault::None) {
        // FilePathListOffset counts from the start of the option, so 4 is added for the attribute
        // word in the file. The meaning leaves out the description and the option's attributes:
        // entries that differ only in those are duplicates.
        std::vector<uint8_t> Meaning(Now.File.begin() + 4 + Layout.FilePathListOffset, Now.File.end());
        auto Same = std::find_if(Meanings.begin(), Meanings.end(),
                                 [&](const auto& M) { return SameTargetAndData(M.first, Meaning); });
        if (Same != Meanings.end()) {
          Duplicates.push_back(EntryName(Kind, Number) + " (the same as " + EntryName(Kind, Same->second) + ")");
          Plan.Changes.push_back(Delete(EntryName(Kind, Number)));
          continue;
        }
        Meanings.push_back({Meaning, Number});
      }
    }
    Kept.push_back(Number);
  }
  Plan.Ok = true;
  if (!Repeats.empty()) {
    Plan.Notes.push_back(OrderName(Kind) + ": the repeats of " + Joined(Repeats, ", ") + " go");
  }
  if (!Duplicates.empty()) {
    Plan.Notes.push_back("entries that repeat an earlier one's path and data go: " + Joined(Duplicates, ", "));
  }
  // Each dropped number makes Kept shorter, so equal sizes mean that the order is unchanged and
  // need not be written.
  if (Kept.size() != Order.size()) {
    // The order is written before the entries it no longer names are deleted.
    Plan.Changes.insert(Plan.Changes.begin(), Write(OrderName(Kind), NumbersData(Kept)));
  }
  return Plan;
}

BootPlan PlanNext(const std::string& Directory, uint16_t Number, bool Force) {
  BootPlan Plan;
  bool Present;
  std::string Error;
  if (!Exists(Directory, BootName(Number), &Plan, &Present, &Error)) {
    return Failed(Error);
  }
  if (!Present) {
    if (!Force) {
      return Failed("next: no " + BootName(Number) + " entry (--force writes BootNext all the same)");
    }
    Plan.Notes.push_back("BootNext names " + BootName(Number) + ", which does not exist");
  }
  Plan.Ok = true;
  // BootNext is not read beforehand, so an old or cut-short one is simply replaced.
  Plan.Changes.push_back(Write("BootNext", NumbersData({Number})));
  return Plan;
}

BootPlan PlanNextClear(const std::string& Directory) {
  BootPlan Plan;
  Plan.Ok = true;
  bool Present;
  std::string Error;
  // A cut-short BootNext is deleted: --clear is what mends it.
  if (!Exists(Directory, "BootNext", nullptr, &Present, &Error, false)) {
    return Failed(Error);
  }
  if (Present) {
    Plan.Changes.push_back(Delete("BootNext"));
  }
  return Plan;
}

BootPlan PlanTimeout(const std::string& Directory, const std::string& Seconds) {
  (void)Directory;
  unsigned long Value = 0;
  // At most six digits are let through, so stoul cannot overflow. The range is tested afterwards:
  // "70000" has only digits but is above 65535 and is refused.
  bool Digits = !Seconds.empty() && Seconds.size() <= 6 &&
                std::all_of(Seconds.begin(), Seconds.end(), [](char C) { return C >= '0' && C <= '9'; });
  if (Digits) {
    Value = std::stoul(Seconds);
  }
  if (!Digits || Value > 0xFFFF) {
    return Misused("timeout: \"" + EscapeForTerminal(Seconds) +
                   "\" is not a number of seconds from 0 to 65535 (65535: wait for a key)");
  }
  BootPlan Plan;
  Plan.Ok = true;
  Plan.Changes.push_back(Write("Timeout", NumbersData({(uint16_t)Value})));
  return Plan;
}

namespace {

constexpr uint64_t BootToFirmwareUi = 1;

// A UINT64 variable's value: false with what is wrong when its data is not 8 bytes.
bool Uint64Of(const std::string& Name, const Current& Now, uint64_t* Value, std::string* Error) {
  // The file is the 4-byte attribute word and 8 bytes of data. The subtraction in the message
  // needs a file of at least 4 bytes; Look has refused shorter ones before both calls.
  if (Now.File.size() != 4 + 8) {
    *Error = Name + ": " + std::to_string(Now.File.size() - 4) + " bytes of data, not the 8 of a UINT64";
    return false;
  }
  *Value = 0;
  // The value is stored low byte first, so the loop starts at the highest byte and shifts: 04 and
  // seven zero bytes give 4.
  for (int I = 7; I >= 0; I--) {
    *Value = *Value << 8 | Now.File[4 + (size_t)I];
  }
  return true;
}

}  // namespace

BootPlan PlanFirmwareSetup(const std::string& Directory, bool Off, bool* Unsupported) {
  *Unsupported = false;
  BootPlan Plan;
  Current Now;
  std::string Error;
  // Turning the request off needs no support from the firmware, so the check is made only for
  // turning it on. *Unsupported is set when the variable is absent, has the wrong size or lacks
  // the bit, but not when the look itself failed.
  if (!Off) {
    // Read only, never written: it is the firmware's word on what it can do.
    uint64_t Supported = 0;
    if (!Look(Directory, "OsIndicationsSupported", true, nullptr, &Now, &Error)) {
      return Failed(Error);
    }
    if (!Now.Present || !Uint64Of("OsIndicationsSupported", Now, &Supported, &Error) ||
        (Supported & BootToFirmwareUi) == 0) {
      *Unsupported = true;
      return Failed("the firmware does not offer to boot to its setup: " +
                    (!Now.Present    ? std::string("there is no OsIndicationsSupported variable")
                     : Error.empty() ? Format("OsIndicationsSupported is 0x%llX, without bit 0 (boot to firmware UI)",
                                              (unsigned long long)Supported)
                                     : Error) +
                    "; its setup is reached by the key it names at power-on");
    }
  }
  uint64_t Value = 0;
  if (!Look(Directory, "OsIndications", true, &Plan, &Now, &Error)) {
    return Failed(Error);
  }
  if (Now.Present && !Uint64Of("OsIndications", Now, &Value, &Error)) {
    return Failed(Error + " (devpath vars rm OsIndications-" + GlobalVariableGuidText + " deletes it)");
  }
  // With no variable there is no request to take back, so nothing is written.
  if (Off && !Now.Present) {
    Plan.Ok = true;
    Plan.Notes.push_back("there is no OsIndications: the firmware opens no setup at the next boot");
    return Plan;
  }
  // Only bit 0 is touched. A value of 4 becomes 5 when the request is made and goes back to 4 when
  // it is taken back, and the note then names 0x4 as the bits kept.
  uint64_t New = Off ? Value & ~BootToFirmwareUi : Value | BootToFirmwareUi;
  std::vector<uint8_t> Data(8);
  for (size_t I = 0; I < 8; I++) {
    Data[I] = (uint8_t)(New >> (8 * I));
  }
  VariableChange Change = Write("OsIndications", Data);
  Change.HaveAttributes = true;
  Change.Attributes = NewVariableAttributes;
  Plan.Changes.push_back(Change);
  if ((New & ~BootToFirmwareUi) != 0) {
    Plan.Notes.push_back(
        Format("OsIndications keeps its other bits, 0x%llX", (unsigned long long)(New & ~BootToFirmwareUi)));
  }
  Plan.Notes.push_back(Off ? "the next boot is the usual one" : "the firmware opens its setup at the next boot");
  Plan.Ok = true;
  return Plan;
}

bool FirmwareSetupHolds(const std::string& Directory, const BootPlan& Plan, std::string* Error) {
  // Called with the plan after it was applied: reads each variable again and compares it with what
  // was planned. A plan without changes holds trivially.
  for (const VariableChange& Change : Plan.Changes) {
    Current Now = ReadCurrent(PathOf(Directory, Change.Name));
    if (!Now.Error.empty()) {
      *Error = "read back: " + Now.Error;
      return false;
    }
    // The attribute word is skipped and only the data is compared, at its full length on both
    // sides.
    if (!Now.Present || Now.File.size() < 4 ||
        !std::equal(Now.File.begin() + 4, Now.File.end(), Change.Data.begin(), Change.Data.end())) {
      *Error = "read back: " + Change.Name +
               " does not hold what was written: the firmware did not keep it, and will not act on it";
      return false;
    }
  }
  return true;
}

BootPlan PlanActive(const std::string& Directory, uint16_t Number, bool Active, EntryKind Kind) {
  std::string Name = EntryName(Kind, Number);
  BootPlan Plan;
  Current Now;
  std::string Error;
  // The whole file is kept in the plan, because the new data is a copy of these bytes with one bit
  // changed. An entry rewritten in between therefore stops the write.
  if (!Look(Directory, Name, true, &Plan, &Now, &Error)) {
    return Failed(Error);
  }
  if (!Now.Present) {
    return Failed(Name + ": no such entry");
  }
  std::vector<uint8_t> Data(Now.File.begin() + 4, Now.File.end());
  // HaveAttributes is false when the data is too short for the option's attributes, so this check
  // also guards Data[0] below. An entry that is broken further on can still be switched.
  if (!DecodeLoadOption(Name, Data).HaveAttributes) {
    // Cut short, by an older version's write or by hand: the one command that mends it.
    return Failed(Name + ": " + DecodeLoadOption(Name, Data).Error +
                  (Kind == EntryKind::Boot ? " (devpath boot rm " + Name.substr(4) + " deletes it)" : ""));
  }
  // Bit 0 alone changes; every other byte stays as the entry has it.
  Data[0] = (uint8_t)(Active ? Data[0] | LoadOptionActive : Data[0] & ~LoadOptionActive);
  Plan.Ok = true;
  Plan.Changes.push_back(Write(Name, Data));
  return Plan;
}

BootPlan PlanRestore(const std::string& Directory, const std::string& Backup, const std::vector<std::string>& Absent) {
  DIR* Handle = opendir(Backup.c_str());
  if (Handle == nullptr) {
    return Failed(Backup + ": " + std::strerror(errno));
  }
  std::vector<std::string> Names;
  bool Whole = false;  // a snapshot of every boot variable, which may be of none
  while (struct dirent* Entry = readdir(Handle)) {
    std::string File = Entry->d_name;
    Whole = Whole || File == SnapshotMarkerName;
    // A backup made for --uboot-var also holds the whole old file; a temporary file is
    // a backup write that was cut off, never part of it.
    if (File != "." && File != ".." && File != UbootVarBackupName && File != SnapshotMarkerName &&
        !IsTemporaryName(File)) {
      Names.push_back(File);
    }
  }
  closedir(Handle);
  std::sort(Names.begin(), Names.end());
  // The folder --backup was given, which holds a backup in a folder for each command.
  bool AllFolders = !Names.empty();
  // lstat is used so that a link to a folder does not count as one. An empty backup folder is not
  // AllFolders, and goes on to the checks for an empty backup.
  for (const std::string& File : Names) {
    struct stat Info;
    AllFolders = AllFolders && lstat((Backup + "/" + File).c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
  }
  if (AllFolders) {
    return Failed(Backup + ": holds backups, one folder for each command: restore one of them, such as the latest, " +
                  Backup + "/" + EscapeForTerminal(Names.back(), true));
  }
  std::vector<std::string> Strangers;
  std::vector<std::string> Notes;
  std::vector<VariableChange> Changes;
  std::set<std::string> Seen;
  const std::string Suffix = std::string("-") + GlobalVariableGuidText;
  for (const std::string& File : Names) {
    // "BootNext-" with the GUID and ".absent" is first cut to the variable's file name and then to
    // BootNext, and becomes a deletion. The size test requires something in front of the suffix.
    bool Absent = File.size() > sizeof(AbsentSuffix) - 1 &&
                  File.compare(File.size() - (sizeof(AbsentSuffix) - 1), std::string::npos, AbsentSuffix) == 0;
    std::string Variable = Absent ? File.substr(0, File.size() - (sizeof(AbsentSuffix) - 1)) : File;
    std::string Name = Variable.size() > Suffix.size() &&
                               Variable.compare(Variable.size() - Suffix.size(), std::string::npos, Suffix) == 0
                           ? Variable.substr(0, Variable.size() - Suffix.size())
                           : "";
    // The first case keeps the GUID in the name, and FileName then uses it as it stands. An empty
    // Name without a GUID is not writable either, so it is listed among the strangers.
    if (Name.empty() && HasGuidSuffix(Variable)) {
      Name = Variable;  // another vendor's variable, which vars rm deleted
    } else if (!IsWritableName(Name)) {
      Strangers.push_back(EscapeForTerminal(File, true));
      continue;
    }
    // A file and an .absent marker for the same variable contradict each other, so neither is
    // picked.
    if (!Seen.insert(Name).second) {
      return Failed(Backup + ": holds " + Name + " both as a variable and as absent");
    }
    if (Absent) {
      Changes.push_back(Delete(Name));
      continue;
    }
    Current Saved = ReadCurrent(Backup + "/" + File);
    if (!Saved.Error.empty()) {
      return Failed(Saved.Error);
    }
    if (Saved.Damaged) {
      // The variable was a file cut short, no variable at all: it is put back as absent.
      Notes.push_back(Name + ": the backup holds a file of " + std::to_string(Saved.File.size()) +
                      " bytes, no variable: it is deleted");
      Changes.push_back(Delete(Name));
      continue;
    }
    VariableChange Change = Write(Name, std::vector<uint8_t>(Saved.File.begin() + 4, Saved.File.end()));
    Change.HaveAttributes = true;
    // The saved attribute word goes with the data, so the variable gets its old attributes back
    // and not those it has now.
    Change.Attributes = ReadU32(Saved.File.data());
    Changes.push_back(Change);
  }
  // The names from PlanRestoreFolder that the snapshot does not hold. Seen keeps one that the
  // backup already settled from being planned twice.
  for (const std::string& Name : Absent) {
    if (Seen.insert(Name).second) {
      Changes.push_back(Delete(Name));
    }
  }
  // Reported before anything is planned, so one unknown file stops the whole restore instead of
  // being passed over.
  if (!Strangers.empty()) {
    return Failed(Backup + ": not a backup of boot variables: " + Joined(Strangers, ", ") +
                  " (only Boot####, Driver####, SysPrep####, their orders, BootNext and Timeout are put back)");
  }
  // A snapshot marked as whole may hold no variables and is still valid, while a folder with
  // neither marker nor variables is no backup.
  if (Changes.empty() && !Whole) {
    return Failed(Backup + ": holds no backup of a boot variable");
  }
  // Entries are written before the variables that name them and deleted after.
  auto Rank = [](const VariableChange& Change) { return IsAnyEntryName(Change.Name) ? (Change.Delete ? 2 : 0) : 1; };
  // Entry writes rank 0, the other variables 1 and entry deletions 2. Deleting Boot0003 and
  // writing Boot0001 and BootOrder runs as Boot0001, BootOrder, Boot0003, so the order at no step
  // names an entry this restore has yet to write or has already deleted. The sort is stable and
  // keeps the names in order within a rank.
  std::stable_sort(Changes.begin(), Changes.end(),
                   [&](const VariableChange& A, const VariableChange& B) { return Rank(A) < Rank(B); });
  BootPlan Plan;
  Plan.Ok = true;
  Plan.Changes = Changes;
  Plan.Notes = Notes;
  OrphanWarnings(Directory, &Plan);
  return Plan;
}

const char SnapshotMarkerName[] = "devpath-snapshot";

bool MakeBackupFolder(const ApplySettings& Settings, std::string* Folder, std::string* Error) {
  std::string Root;
  // A folder given by the caller wins over the default root. In both cases the result is a new
  // subfolder named by the time.
  if (!Settings.Backup.empty()) {
    return MakeTimeFolder(Settings.Backup, Folder, Error);
  }
  if (!DefaultBackupRoot(Settings.Home, Settings.StateHome, &Root)) {
    *Error = "no folder for the backup: HOME and XDG_STATE_HOME are unset or relative; give --backup DIR";
    return false;
  }
  return MakeTimeFolder(Root, Folder, Error);
}

bool DefaultBackupRoot(const std::string& Home, const std::string& StateHome, std::string* Root) {
  // A relative or empty XDG_STATE_HOME is passed over for HOME, since a relative path would depend
  // on the folder the command is run in.
  if (!StateHome.empty() && StateHome[0] == '/') {
    *Root = StateHome + "/devpath/backup";
  } else if (!Home.empty() && Home[0] == '/') {
    *Root = Home + "/.local/state/devpath/backup";
  } else {
    return false;
  }
  return true;
}

// Works in stages: check that the plan's reads still hold, look at each target, drop the steps
// with no effect, back up, and only then write. The early returns up to the backup leave the
// variables as they were.
ApplyReport ApplyPlan(const std::string& Directory, const BootPlan& Plan, const ApplySettings& Settings) {
  ApplyReport Report;
  struct stat Info;
  bool Found = stat(Directory.c_str(), &Info) == 0;
  if (!Found || !S_ISDIR(Info.st_mode)) {
    Report.Messages.push_back(Directory + ": " + (Found ? "not a folder" : std::strerror(errno)) +
                              ": nothing was changed");
    return Report;
  }
  bool Efivarfs = FolderIsEfivarfs(Directory);
  // Temporaries are cleared only in a plain folder and only when the run may write; a dry run
  // leaves the folder as it is.
  if (!Settings.DryRun && !Efivarfs) {
    RemoveLeftTemporaries(Directory);
  }

  // What the plan was made from, read again: a plan from a read that another program
  // has changed since is not applied, whatever it would write.
  std::vector<std::string> Changed;
  for (const PlanRead& Read : Plan.Read) {
    Current Now = ReadCurrent(PathOf(Directory, Read.Name));
    if (!Now.Error.empty()) {
      Report.Messages.push_back(Now.Error);
      Report.Messages.push_back("nothing was changed");
      return Report;
    }
    // Bytes are compared only when the plan knew them. Otherwise just a variable that appeared or
    // disappeared counts, so a rewritten entry does not stop a plan that only asked whether it
    // exists.
    if (Now.Present != Read.Present || (Read.BytesKnown && Now.File != Read.File)) {
      Changed.push_back(Read.Name + (Now.Present == Read.Present ? " changed"
                                     : Now.Present               ? " appeared"
                                                                 : " disappeared"));
    }
  }
  if (!Changed.empty()) {
    Report.Messages.push_back(Joined(Changed, ", ") +
                              " while the command read the variables (another program writes them): nothing was "
                              "changed; run the command again");
    return Report;
  }

  // Every variable is looked at before anything is written.
  struct Step {
    // Points into Plan.Changes, which outlives the steps because Plan is held by reference for the
    // whole call.
    const VariableChange* Change;
    std::string Path;
    Current Now;
    std::vector<uint8_t> File;
  };
  std::vector<Step> Steps;
  for (const VariableChange& Change : Plan.Changes) {
    Step One = {&Change, PathOf(Directory, Change.Name), {}, {}};
    One.Now = ReadCurrent(One.Path);
    if (!One.Now.Error.empty()) {
      Report.Messages.push_back(One.Now.Error);
      Report.Messages.push_back("nothing was changed");
      return Report;
    }
    // Deleting what is not there is already done, so it makes no step and no backup file.
    if (!One.Now.Present && Change.Delete) {
      continue;
    }
    if (!Change.Delete) {
      // A damaged variable has no attribute word of its own to keep.
      uint32_t Attributes = Change.HaveAttributes                 ? Change.Attributes
                            : One.Now.Present && !One.Now.Damaged ? ReadU32(One.Now.File.data())
                                                                  : NewVariableAttributes;
      One.File.assign(4, 0);
      WriteU32(One.File.data(), Attributes);
      One.File.insert(One.File.end(), Change.Data.begin(), Change.Data.end());
      // File includes the attribute word, so a change of the attributes alone is still written,
      // while a variable that already holds these exact bytes is left untouched.
      if (One.Now.Present && One.Now.File == One.File) {
        continue;
      }
    }
    Steps.push_back(std::move(One));
  }
  if (Steps.empty()) {
    Report.Ok = true;
    Report.Messages.push_back("nothing to change: the variables already hold this");
    return Report;
  }

  auto Verb = [](const Step& One, bool Done) {
    return std::string(One.Change->Delete ? (Done ? "deleted " : "delete ") : (Done ? "wrote " : "write ")) +
           One.Change->Name;
  };
  if (Settings.DryRun) {
    int64_t Added = 0;
    uint64_t Written = 0;
    for (const Step& One : Steps) {
      // 37 is the length of "-" and a 36-character GUID. For Boot0001 the file name has 45
      // characters, so 8 are kept; a name that holds its own GUID loses it. The space is then
      // counted for the bare name.
      std::string Stored = One.Change->Name.substr(0, FileName(One.Change->Name).size() - 37);
      // Added is the net change: what is written less what the old variables took. A cut-short
      // file is not counted as space given back.
      if (One.Now.Present && !One.Now.Damaged) {
        Added -= (int64_t)StoredBytes(Stored, One.Now.File.size() - 4);
      }
      if (!One.Change->Delete) {
        Written += StoredBytes(Stored, One.File.size() - 4);
      }
    }
    Added += (int64_t)Written;
    for (const Step& One : Steps) {
      // A deletion shows the bytes that would go, a write the bytes that would come.
      const std::vector<uint8_t>& Shown = One.Change->Delete ? One.Now.File : One.File;
      Report.Out += (One.Change->Delete ? "delete " : "write ") + FileName(One.Change->Name);
      Report.Out += One.Now.Damaged      ? " (now " + std::to_string(One.Now.File.size()) + " bytes, cut short)\n"
                    : One.Change->Delete ? " (now " + std::to_string(One.Now.File.size()) + " bytes)\n"
                    : One.Now.Present    ? " (replacing " + std::to_string(One.Now.File.size()) + " bytes)\n"
                                         : " (new)\n";
      Report.Out += "  hex: " + BytesToHex(Shown.data(), Shown.size()) + "\n";
      // Without a full attribute word there is nothing to decode, so a cut-short file is shown as
      // hex only. The reads below need those 4 bytes.
      if (Shown.size() < 4) {
        continue;
      }
      // Another vendor's variable, or one of no kind the listings decode (OsIndications).
      if (HasGuidSuffix(One.Change->Name) || VariableKindOfName(One.Change->Name) == VariableKind::FromName) {
        Report.Out +=
            Format("  attributes: 0x%08X\n  %zu bytes of data\n", (unsigned)ReadU32(Shown.data()), Shown.size() - 4);
        continue;
      }
      VariableView View = DecodeVariable(One.Change->Name, VariableKindOfName(One.Change->Name), ReadU32(Shown.data()),
                                         std::vector<uint8_t>(Shown.begin() + 4, Shown.end()));
      Report.Out += Format("  attributes: 0x%08X\n", (unsigned)View.VariableAttributes);
      Report.Out += "  " + VariableText(View);
    }
    Report.Out += SpaceLine(Added, Written, SpaceOf(Directory, Settings.Store));
    Report.Ok = true;
    Report.Messages.push_back("dry run: nothing was written");
    return Report;
  }

  std::string Error;
  std::string Root;
  bool Made = false;
  // A folder named in Settings.Folder is used as it is, and no time folder is made in it.
  if (!Settings.Folder.empty()) {
    Made = true;
    Report.BackupFolder = Settings.Folder;
  } else if (!Settings.Backup.empty()) {
    // A fresh folder each time: a second command's backup in the first's would hold
    // two moments, and could not be restored.
    Made = MakeTimeFolder(Settings.Backup, &Report.BackupFolder, &Error);
  } else if (!DefaultBackupRoot(Settings.Home, Settings.StateHome, &Root)) {
    Error = "no folder for the backup: HOME and XDG_STATE_HOME are unset or relative; give --backup DIR";
  } else {
    Made = MakeTimeFolder(Root, &Report.BackupFolder, &Error);
  }
  // Each backup file is written whole, as the variables are, and never over another.
  std::vector<std::string> Saved;
  for (size_t I = 0; Made && I < Steps.size(); I++) {
    const Step& One = Steps[I];
    // A variable that does not exist yet is backed up as an empty file with .absent at the end.
    // After adding Boot0003, a restore finds that marker and deletes Boot0003 again.
    std::string Copy = FileName(One.Change->Name) + (One.Now.Present ? "" : AbsentSuffix);
    Made = WriteWholeFile(Report.BackupFolder, Copy, One.Now.Present ? One.Now.File : std::vector<uint8_t>(), false,
                          true, 0600, &Error);
    if (Made) {
      // Only copies written in full are listed, so the clean-up below removes nothing that was
      // there before.
      Saved.push_back(Report.BackupFolder + "/" + Copy);
    }
  }
  if (!Made) {
    // A backup in part would restore a mix of two moments: it goes.
    for (const std::string& Copy : Saved) {
      unlink(Copy.c_str());
    }
    Report.Messages.push_back("backup: " + Error);
    Report.Messages.push_back("nothing was changed");
    return Report;
  }
  Report.Messages.push_back("backup of the variables before the change: " + Report.BackupFolder);
  // The index of the first message after the backup notice, where the messages of a failed write
  // begin.
  Report.FirstFault = Report.Messages.size();

  for (size_t I = 0; I < Steps.size(); I++) {
    const Step& One = Steps[I];
    // The flag is cleared only for a variable that exists on efivarfs. When that fails the step is
    // not tried and counts as failed.
    bool Ok = !One.Now.Present || !Efivarfs || ClearImmutable(One.Path, &Error);
    std::string File = FileName(One.Change->Name);
    if (Ok && One.Change->Delete) {
      Ok = DeleteFile(Directory, File, Efivarfs, &Error);
    } else if (Ok) {
      // When the variable was absent the file must be new. If another program has made it in the
      // meantime, the write fails instead of replacing it.
      Ok = WriteWholeFile(Directory, File, One.File, Efivarfs, !One.Now.Present, 0644, &Error);
    }
    if (!Ok) {
      // Taken first, because the reads below change errno and the advice depends on the code of
      // the failed write.
      Report.FailedCode = errno;
      // What each variable holds now says what was done, whatever the failure was.
      std::vector<std::string> Done;
      std::vector<std::string> NotDone;
      std::vector<std::string> Neither;
      for (const Step& Each : Steps) {
        Current Now = ReadCurrent(Each.Path);
        // New means that the change is in place, whoever made it and even for the step that
        // reported the failure. A deletion counts as done only when the variable could be looked
        // at and is gone. Old means that the file is just as it was before the first write.
        bool New = Each.Change->Delete ? !Now.Present && Now.Error.empty() : Now.Present && Now.File == Each.File;
        bool Old = Now.Error.empty() && Now.Present == Each.Now.Present && Now.File == Each.Now.File;
        if (New) {
          Done.push_back(Verb(Each, true));
        } else if (Old) {
          NotDone.push_back(Verb(Each, false));
        } else {
          Neither.push_back(Each.Change->Name + (Now.Error.empty() ? "" : " (" + Now.Error + ")"));
        }
      }
      Report.Messages.push_back(One.Change->Name + ": " + Error);
      std::string Advice = WriteFailureAdvice(Report.FailedCode, Directory, Efivarfs);
      if (!Advice.empty()) {
        Report.Messages.push_back(Advice);
      }
      Report.Messages.push_back(
          "done: " + (Done.empty() ? std::string("nothing") : Joined(Done, ", ")) +
          "; not done: " + (NotDone.empty() ? std::string("nothing") : Joined(NotDone, ", ")) +
          (Neither.empty() ? "" : "; neither as it was nor as written: " + Joined(Neither, ", ")) +
          "; devpath boot restore " + Report.BackupFolder + " puts back the variables as they were");
      return Report;
    }
    // Called after each successful step with the number of steps done so far, counted from 1.
    if (Settings.AfterChange) {
      Settings.AfterChange(I + 1);
    }
  }
  std::vector<std::string> Done;
  for (const Step& One : Steps) {
    Done.push_back(Verb(One, true));
  }
  Report.Messages.push_back(Joined(Done, ", "));
  Report.Ok = true;
  return Report;
}
