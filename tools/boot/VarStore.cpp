// The variable store: its variables, its space, and what a failed write means.
#include "tools/boot/VarStore.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/boot/BootEntries.h"
#include "tools/boot/UbootVarFile.h"
#include "tools/boot/VariableFiles.h"
#include "tools/reader/ToolText.h"

namespace {

// Lists a folder of variable files and words the result, along with the meaning of failed or
// planned writes. ListStore is the source: it names, reads and sizes the files, asks SpaceOf for
// the space, and hands back a StoreListing that the text and JSON writers only read.
// WriteFailureAdvice, on a full store, goes through WhatTakesTheSpace, which lists the folder
// afresh. These views share CrashDumpCommand, so they suggest the same deletion. Nothing is kept
// between calls.
constexpr size_t GuidLength = 36;

// The row order is the order of the words StoreAttributeWords prints. A bit without a row here
// still shows, as hex.
const std::pair<uint32_t, const char*> AttributeBits[] = {
    {0x1, "NV"}, {0x2, "BS"}, {0x4, "RT"}, {0x8, "HW-ERROR"}, {0x10, "AUTH"}, {0x20, "TIME-AUTH"}, {0x40, "APPEND"},
};

// Just a count of exactly 1 takes One, so 0 reads "0 bytes".
std::string Plural(uint64_t Count, const char* One, const char* Many) {
  return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

// The command that deletes the listing's crash dumps, "" when there are none.
std::string CrashDumpCommand(const StoreListing& Listing, uint64_t* Count, uint64_t* Bytes) {
  std::string Command;
  *Count = 0;
  *Bytes = 0;
  for (const StoredVariable& Variable : Listing.Variables) {
    if (Variable.CrashDump) {
      // The full file name goes into the command, not the bare name: vars rm refuses a bare name
      // that several variables share. The leading space lets the names follow "vars rm" directly.
      Command += " " + EscapeForTerminal(Variable.File, true);
      (*Count)++;
      *Bytes += Variable.Size;
    }
  }
  // Callers test for the empty string to leave the crash dump line out, so the bare command must
  // not come back without names.
  return Command.empty() ? "" : "devpath vars rm" + Command;
}

// The files that are variables, a file named by no NAME-GUID left out.
uint64_t VariableCount(const StoreListing& Listing) {
  uint64_t Count = 0;
  for (const StoredVariable& Variable : Listing.Variables) {
    // An empty Guid is ListStore's mark for a file that is no variable. A variable that could not
    // be read has its Guid and is counted, though it adds nothing to TotalSize.
    Count += Variable.Guid.empty() ? 0 : 1;
  }
  return Count;
}

}  // namespace

// Nine is the length of "dump-type". A shorter name compares unequal, as compare clips the count
// to what is there.
bool IsCrashDumpName(const std::string& Name) { return Name.compare(0, 9, "dump-type") == 0; }

bool HasGuidSuffix(const std::string& FileName) {
  uint8_t Guid[16];
  // The size test comes first so that the subtractions cannot wrap. It also asks for at least one
  // character before the dash: "A-" and a GUID make 38 characters and pass, "-" and a GUID make 37
  // and do not. The parsed bytes are dropped; only whether the GUID parses matters.
  return FileName.size() > GuidLength + 1 && FileName[FileName.size() - GuidLength - 1] == '-' &&
         GuidFromText(FileName.substr(FileName.size() - GuidLength), Guid);
}

StoreSpace SpaceOf(const std::string& Directory, const std::string& Store) {
  StoreSpace Space;
  // With a named store, Directory is not the store itself, and statfs would describe the file
  // system that happens to hold it.
  if (!Store.empty()) {
    Space.Why = Store + " reports no free space";
    return Space;
  }
  struct statfs System;
  if (statfs(Directory.c_str(), &System) != 0) {
    Space.Why = Directory + ": " + std::strerror(errno);
    return Space;
  }
  // statfs succeeds on a plain folder too, and its disk's free space would pass for the
  // firmware's.
  if (!FolderIsEfivarfs(Directory)) {
    Space.Why = Directory + " is a plain folder, not efivarfs: it has no store's space to report";
    return Space;
  }
  // efivarfs gives the firmware's figures (QueryVariableInfo) in bytes; a kernel that
  // does not, or firmware without the call, gives no blocks at all.
  if (System.f_blocks == 0) {
    Space.Why = "efivarfs reports no space (an older kernel, or firmware that does not tell)";
    return Space;
  }
  Space.Known = true;
  // Both factors are widened before the multiplication, so the product is not cut to 32 bits where
  // the statfs fields are that narrow.
  Space.Total = (uint64_t)System.f_blocks * (uint64_t)System.f_bsize;
  Space.Free = (uint64_t)System.f_bfree * (uint64_t)System.f_bsize;
  Space.Usable = (uint64_t)System.f_bavail * (uint64_t)System.f_bsize;
  return Space;
}

// Two kinds of failure come back. Error is set when the folder cannot be opened, and the listing
// is then empty; a variable that fails leaves Error empty, clears Ok and carries its own Error,
// while the others are still listed.
StoreListing ListStore(const std::string& Directory, const std::string& Store) {
  StoreListing Listing;
  DIR* Handle = opendir(Directory.c_str());
  if (Handle == nullptr) {
    Listing.Error = Directory + ": " + std::strerror(errno);
    return Listing;
  }
  std::vector<std::string> Names;
  while (const dirent* Entry = readdir(Handle)) {
    std::string Name = Entry->d_name;
    // A temporary file belongs to a write under way or cut off, so it is no entry of the store.
    if (Name != "." && Name != ".." && !IsTemporaryName(Name)) {
      Names.push_back(Name);
    }
  }
  closedir(Handle);
  // readdir promises no order. Sorting keeps the output the same from run to run and settles ties
  // in WhatTakesTheSpace.
  std::sort(Names.begin(), Names.end());
  Listing.Ok = true;
  Listing.Efivarfs = Store.empty() && FolderIsEfivarfs(Directory);
  for (const std::string& File : Names) {
    StoredVariable Variable;
    Variable.File = File;
    if (HasGuidSuffix(File)) {
      // For "Boot0001-" and a GUID, 45 characters, the name is the first 45 - 36 - 1 = 8 and the
      // GUID the last 36; the dash between them goes to neither.
      Variable.Name = File.substr(0, File.size() - GuidLength - 1);
      Variable.Guid = File.substr(File.size() - GuidLength);
    } else {
      // A file of a copied folder that is no variable (a note, a lock): shown, not read.
      Variable.Name = File;
      Variable.Note = "not a variable: its name ends in no GUID";
      // Added with a Note and no Error, so it neither clears Ok nor counts in TotalSize.
      Listing.Variables.push_back(std::move(Variable));
      continue;
    }
    Variable.CrashDump = IsCrashDumpName(Variable.Name);
    VariableState Now = ReadVariableState(Directory + "/" + File);
    if (!Now.Error.empty() && Variable.Error.empty()) {
      Variable.Error = Now.Error;
    } else if (Now.Damaged && Variable.Error.empty()) {
      Variable.Error = "a file of " + Plural(Now.File.size(), "byte", "bytes") + ", shorter than its attribute word";
    }
    if (Now.Error.empty() && !Now.Damaged) {
      Variable.HaveAttributes = true;
      // The attribute word is little-endian: the bytes 07 00 00 00 give 0x7. Each byte is widened
      // before its shift, so a high last byte does not run into an int's sign bit.
      Variable.Attributes = (uint32_t)Now.File[0] | (uint32_t)Now.File[1] << 8 | (uint32_t)Now.File[2] << 16 |
                            (uint32_t)Now.File[3] << 24;
      Variable.Size = Now.File.size() - 4;
      Variable.DataHex = BytesToHex(Now.File.data() + 4, Now.File.size() - 4);
      Listing.TotalSize += Variable.Size;
    }
    // Once one variable has an error, Ok stays false for the rest of the loop.
    Listing.Ok = Listing.Ok && Variable.Error.empty();
    Listing.Variables.push_back(std::move(Variable));
  }
  Listing.Space = SpaceOf(Directory, Store);
  return Listing;
}

// 0x7 gives "NV,BS,RT", 0x87 gives "NV,BS,RT,0x80", and 0 gives "-", so the column is never empty.
std::string StoreAttributeWords(uint32_t Attributes) {
  std::string Out;
  uint32_t Known = 0;
  for (const auto& [Bit, Word] : AttributeBits) {
    if (Attributes & Bit) {
      Out += (Out.empty() ? "" : ",") + std::string(Word);
    }
    // Known is gathered from the table itself, so a new row is left out of the hex remainder
    // without a change here.
    Known |= Bit;
  }
  if (Attributes & ~Known) {
    Out += (Out.empty() ? "" : ",") + Format("0x%X", (unsigned)(Attributes & ~Known));
  }
  return Out.empty() ? "-" : Out;
}

std::string StoreListingText(const StoreListing& Listing) {
  std::string Out;
  for (const StoredVariable& Variable : Listing.Variables) {
    Out += EscapeForTerminal(Variable.Name, true) + "\t" + (Variable.Guid.empty() ? "-" : Variable.Guid) + "\t";
    if (Variable.HaveAttributes) {
      Out += Format("0x%08X", (unsigned)Variable.Attributes) + " " + StoreAttributeWords(Variable.Attributes) + "\t" +
             std::to_string(Variable.Size);
    } else {
      // Two dashes, for attributes and size, keep the optional fields after them in the same
      // columns.
      Out += "-\t-";
    }
    if (Variable.CrashDump) {
      Out += "\tcrash dump";
    }
    if (!Variable.Error.empty() || !Variable.Note.empty()) {
      Out += Variable.Error.empty() ? "\tnote: " + Variable.Note : "\terror: " + EscapeForTerminal(Variable.Error);
    }
    Out += "\n";
  }
  Out += "total: " + Plural(VariableCount(Listing), "variable", "variables") + ", " +
         Plural(Listing.TotalSize, "byte", "bytes") + " of data\n";
  if (Listing.Space.Known) {
    Out += "space: " + std::to_string(Listing.Space.Free) + " of " + std::to_string(Listing.Space.Total) +
           " bytes free, as the firmware reports it";
    // The second figure appears only when the kernel holds some space back or otherwise differs
    // from the firmware's count.
    if (Listing.Space.Usable != Listing.Space.Free) {
      Out += "; " + std::to_string(Listing.Space.Usable) + " of them the kernel lets a write take";
    }
    Out += "\n";
  } else {
    Out += "space: not known: " + EscapeForTerminal(Listing.Space.Why) + "\n";
  }
  uint64_t Count = 0;
  uint64_t Bytes = 0;
  std::string Command = CrashDumpCommand(Listing, &Count, &Bytes);
  if (!Command.empty()) {
    Out += "crash dumps: " + Plural(Count, "variable", "variables") + " (dump-type*), " +
           Plural(Bytes, "byte", "bytes") + " of data, kept by the kernel's pstore after a crash; " + Command +
           " deletes them\n";
  }
  return Out;
}

std::string StoreListingJson(const StoreListing& Listing, const std::string& Folder) {
  // An unknown number is null, not 0: a variable with no data has size 0, one that could not be
  // read has size null.
  auto Number = [](bool Known, uint64_t Value) { return Known ? std::to_string(Value) : std::string("null"); };
  std::string Out = "{\n  \"schema\": 1,\n  \"command\": \"vars\",\n  \"folder\": " + JsonString(Folder) +
                    ",\n  \"efivarfs\": " + (Listing.Efivarfs ? "true" : "false") + ",\n  \"variables\": [";
  for (size_t I = 0; I < Listing.Variables.size(); I++) {
    const StoredVariable& Variable = Listing.Variables[I];
    // The separator goes before each element, so no comma trails after the last.
    Out += std::string(I == 0 ? "\n" : ",\n") + "    {\"name\": " + JsonString(Variable.Name) +
           ", \"guid\": " + (Variable.Guid.empty() ? "null" : JsonString(Variable.Guid)) +
           ", \"attributes\": " + Number(Variable.HaveAttributes, Variable.Attributes) + ", \"attributeWords\": " +
           (Variable.HaveAttributes ? JsonString(StoreAttributeWords(Variable.Attributes)) : "null") +
           ", \"size\": " + Number(Variable.HaveAttributes, Variable.Size) +
           ", \"dataHex\": " + (Variable.HaveAttributes ? JsonString(Variable.DataHex) : "null") +
           ", \"crashDump\": " + (Variable.CrashDump ? "true" : "false") +
           ", \"error\": " + (Variable.Error.empty() ? "null" : JsonString(Variable.Error)) +
           ", \"note\": " + (Variable.Note.empty() ? "null" : JsonString(Variable.Note)) + "}";
  }
  // With no variables the bracket closes at once, giving "[]".
  Out += Listing.Variables.empty() ? "],\n" : "\n  ],\n";
  uint64_t Count = 0;
  uint64_t Bytes = 0;
  std::string Command = CrashDumpCommand(Listing, &Count, &Bytes);
  const StoreSpace& Space = Listing.Space;
  Out += "  \"total\": {\"count\": " + std::to_string(VariableCount(Listing)) +
         ", \"size\": " + std::to_string(Listing.TotalSize) + "},\n";
  Out += "  \"space\": {\"known\": " + std::string(Space.Known ? "true" : "false") +
         ", \"total\": " + Number(Space.Known, Space.Total) + ", \"free\": " + Number(Space.Known, Space.Free) +
         ", \"usable\": " + Number(Space.Known, Space.Usable) +
         ", \"why\": " + (Space.Known ? "null" : JsonString(Space.Why)) + "},\n";
  Out += "  \"crashDumps\": {\"count\": " + std::to_string(Count) + ", \"size\": " + std::to_string(Bytes) +
         ", \"command\": " + (Command.empty() ? "null" : JsonString(Command)) + "}\n}\n";
  return Out;
}

std::string WhatTakesTheSpace(const std::string& Directory) {
  StoreListing Listing = ListStore(Directory);
  std::vector<const StoredVariable*> Largest;
  for (const StoredVariable& Variable : Listing.Variables) {
    if (Variable.HaveAttributes) {
      // These pointers reach into Listing.Variables, which must not grow or be reordered while
      // Largest is in use.
      Largest.push_back(&Variable);
    }
  }
  // The verb is part of both forms, to agree with the count: "1 variable holds", "5 variables
  // hold". The sentence starts with "its" because WriteFailureAdvice puts it after a colon.
  std::string Out = "its " + Plural(Largest.size(), "variable holds ", "variables hold ") +
                    Plural(Listing.TotalSize, "byte", "bytes") + " of data";
  if (Listing.Space.Known) {
    Out += " (" + std::to_string(Listing.Space.Free) + " of " + std::to_string(Listing.Space.Total) + " bytes free)";
  }
  uint64_t Count = 0;
  uint64_t Bytes = 0;
  std::string Command = CrashDumpCommand(Listing, &Count, &Bytes);
  if (!Command.empty()) {
    // When there are crash dumps, their deletion is the advice and the largest variables are not
    // named.
    return Out + "; " + Plural(Count, "crash dump", "crash dumps") + " (dump-type*) take " +
           Plural(Bytes, "byte", "bytes") + " of it: " + Command + " deletes them";
  }
  // Largest first; the stable sort leaves variables of equal size in file name order.
  std::stable_sort(Largest.begin(), Largest.end(),
                   [](const StoredVariable* A, const StoredVariable* B) { return A->Size > B->Size; });
  for (size_t I = 0; I < Largest.size() && I < 3; I++) {
    Out += std::string(I == 0 ? "; the largest: " : ", ") + EscapeForTerminal(Largest[I]->File, true) + " (" +
           Plural(Largest[I]->Size, "byte", "bytes") + ")";
  }
  return Out + "; devpath vars lists them all, devpath vars rm NAME... deletes variables";
}

std::string WriteFailureAdvice(int Code, const std::string& Directory, bool Efivarfs) {
  switch (Code) {
    case ENOSPC:
      return (Efivarfs
                  ? "the firmware's variable store is full: "
                  : "no space left in " + Directory + "'s file system, or the firmware's variable store is full: ") +
             WhatTakesTheSpace(Directory);
    case EROFS:
      return Efivarfs ? "efivarfs is mounted read-only: mount -o remount,rw " + Directory +
                            " (as root) makes it "
                            "writable"
                      : Directory + " is on a read-only file system: mount -o remount,rw on its mount point";
    case EPERM:
    case EACCES:
      return "not allowed: run devpath as root (sudo) to change the variables";
    case EINVAL:
      return "the firmware refused the variable: its attributes or data are not what it takes (a variable it "
             "owns, or one it guards)";
    default:
      return "";
  }
}

int WriteFailureExit(int Code) {
  // Keep these cases in step with WriteFailureAdvice: a code with advice there has its own status
  // here.
  switch (Code) {
    case ENOSPC:
      return ExitStoreFull;
    case EROFS:
      return ExitReadOnly;
    case EPERM:
    case EACCES:
      return ExitNotAllowed;
    case EINVAL:
      return ExitFirmwareRefused;
    default:
      return 1;
  }
}

uint64_t StoredBytes(const std::string& Name, uint64_t DataSize) {
  std::u16string Wide;
  size_t Bad = 0;
  // "Boot0001" is 8 UTF-16 units, so with its NUL it takes 18 bytes, and with 100 bytes of data
  // the result is 118. A name that is not valid UTF-8 is counted as one unit a byte, an estimate
  // in place of a failure.
  uint64_t NameBytes = Utf8ToUtf16(Name, &Wide, &Bad) ? (Wide.size() + 1) * 2 : (Name.size() + 1) * 2;
  return NameBytes + DataSize;
}

// Added is the net change and may be negative; Written is the gross amount, and it alone decides
// the fit. With Added -40, Written 118 and Usable 100, the line says the changes free 40 bytes and
// still do not fit.
std::string SpaceLine(int64_t Added, uint64_t Written, const StoreSpace& Space) {
  std::string Out = "space: the changes " +
                    (Added >= 0 ? "add " + std::to_string(Added) : "free " + std::to_string(-Added)) +
                    " bytes of names and data (" + std::to_string(Written) + " written)";
  // Usable is 0 when the space is not known, so comparing it would wrongly say that the changes do
  // not fit.
  if (!Space.Known) {
    return Out + "; whether they fit is not known: " + Space.Why + "\n";
  }
  // The firmware writes a variable's new copy before it drops the old one: what is
  // written must fit, whatever the changes free afterwards.
  bool Fits = Written <= Space.Usable;
  // The figure shown as free is Usable, the one compared, and not the firmware's Free, which may
  // be larger.
  return Out + "; " + std::to_string(Space.Usable) +
         " bytes free: " + (Fits ? "they fit" : "they do not fit (devpath vars shows what takes the space)") + "\n";
}
