// Snapshots of the boot variables, their differences, and entries put back.
#include "tools/boot/BootSnapshot.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "tools/boot/BootEntries.h"
#include "tools/boot/VariableFiles.h"
#include "tools/reader/ToolText.h"

namespace {

// PlanRestoreMissing walks these prefixes too, and handles each kind with its own order variable.
const char* const EntryPrefixes[] = {"Boot", "Driver", "SysPrep"};
// The variables whose data is a list of 16-bit numbers. BootNext and Timeout go through the same
// decoding as the orders, as lists that normally hold one number.
const char* const NumberNames[] = {"BootOrder", "DriverOrder", "SysPrepOrder", "BootNext", "Timeout"};

const char MarkerText[] = "A snapshot of every boot variable, taken by devpath boot backup.\n";

std::string Suffix() { return std::string("-") + GlobalVariableGuidText; }

// Lower-case digits are refused, so a file named Boot00af counts as no entry.
bool IsUpperHexDigit(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F'); }

// The prefix of an entry's name ("Boot"), or "" for another name.
std::string EntryPrefix(const std::string& Name) {
  for (const char* Prefix : EntryPrefixes) {
    size_t Length = std::strlen(Prefix);
    // The length test comes first and keeps the iterator arithmetic in range. "Boot00AF" gives
    // "Boot". "BootNext" has the right length and prefix, but "Next" is not hex, so it gives ""
    // and is handled as a number variable.
    if (Name.size() == Length + 4 && Name.compare(0, Length, Prefix) == 0 &&
        std::all_of(Name.begin() + (ptrdiff_t)Length, Name.end(), IsUpperHexDigit)) {
      return Prefix;
    }
  }
  return "";
}

std::string OrderOf(const std::string& Prefix) { return Prefix + "Order"; }

std::string Listed(const std::vector<std::string>& Names) {
  std::string Out;
  for (const std::string& Name : Names) {
    Out += (Out.empty() ? "" : ", ") + Name;
  }
  return Out;
}

// The names in a folder that end with the global GUID, as variable names.
bool NamesIn(const std::string& Folder, std::vector<std::string>* Names, bool* Marker, std::string* Error) {
  // Names is appended to and not cleared, so callers pass an empty list. Marker tells whether the
  // folder holds the snapshot marker, which ReadSnapshot and PlanRestoreFolder need to tell a
  // whole snapshot from a command's backup.
  DIR* Handle = opendir(Folder.c_str());
  if (Handle == nullptr) {
    *Error = Folder + ": " + std::strerror(errno);
    return false;
  }
  const std::string Tail = Suffix();
  *Marker = false;
  for (const dirent* Entry; (Entry = readdir(Handle)) != nullptr;) {
    std::string File = Entry->d_name;
    *Marker = *Marker || File == SnapshotMarkerName;
    // The size test keeps the subtraction from wrapping, and a file that is nothing but the suffix
    // has no name to give. IsSnapshotName then leaves out other variables under the same GUID.
    if (File.size() > Tail.size() && File.compare(File.size() - Tail.size(), std::string::npos, Tail) == 0 &&
        IsSnapshotName(File.substr(0, File.size() - Tail.size()))) {
      Names->push_back(File.substr(0, File.size() - Tail.size()));
    }
  }
  closedir(Handle);
  // readdir gives no particular order. PlanRestoreFolder runs a binary search over these names, so
  // the sort must stay.
  std::sort(Names->begin(), Names->end());
  return true;
}

bool ReadFiles(const std::string& Folder, const std::vector<std::string>& Names, BootVariables* Variables,
               std::string* Error) {
  for (const std::string& Name : Names) {
    VariableState Now = ReadVariableState(Folder + "/" + Name + Suffix());
    if (!Now.Error.empty()) {
      *Error = Now.Error;
      return false;
    }
    // With cut-short files refused here, each value put in the map has its 4-byte attribute word.
    // Numbers, Decoded, ChangedFields and PlanRestoreMissing skip or index those bytes without a
    // check of their own.
    if (Now.Damaged) {
      *Error = Folder + "/" + Name + Suffix() + ": shorter than its 4-byte attribute word";
      return false;
    }
    // A variable deleted between the folder listing and this read is left out, as if it had not
    // been listed.
    if (Now.Present) {
      (*Variables)[Name] = Now.File;
    }
  }
  return true;
}

std::vector<uint16_t> Numbers(const std::vector<uint8_t>& File) {
  std::vector<uint16_t> Values;
  // Starts after the attribute word and reads low byte first: 07 00 00 00 01 00 03 00 gives 0001
  // and 0003. An odd byte at the end is dropped, and a file of the attribute word alone gives an
  // empty list.
  for (size_t I = 4; I + 1 < File.size(); I += 2) {
    Values.push_back((uint16_t)(File[I] | File[I + 1] << 8));
  }
  return Values;
}

// Values are printed as four hex digits, Timeout included: 10 seconds show as 000A. "(empty)" is a
// variable that is there without numbers, while DiffText writes "(none)" for one that is not
// there.
std::string NumbersText(const std::vector<uint16_t>& Values) {
  std::string Out;
  for (uint16_t Value : Values) {
    Out += (Out.empty() ? "" : ",") + Format("%04X", (unsigned)Value);
  }
  return Out.empty() ? "(empty)" : Out;
}

LoadOptionView Decoded(const std::string& Name, const std::vector<uint8_t>& File) {
  // DecodeLoadOption takes the option alone, so the attribute word of the variable file is cut off
  // first.
  return DecodeLoadOption(Name, std::vector<uint8_t>(File.begin() + 4, File.end()));
}

// The fields of an entry that differ, in the listing's order.
std::vector<std::string> ChangedFields(const std::string& Name, const std::vector<uint8_t>& Before,
                                       const std::vector<uint8_t>& After) {
  std::vector<std::string> Fields;
  LoadOptionView Old = Decoded(Name, Before);
  LoadOptionView New = Decoded(Name, After);
  // These four bytes are the variable's own attributes, kept apart from the load option's
  // Attributes compared next.
  if (!std::equal(Before.begin(), Before.begin() + 4, After.begin())) {
    Fields.push_back("variable attributes");
  }
  if (Old.Attributes != New.Attributes) {
    // XOR leaves the bits that differ. From 1 to 0 it is 1, the active bit alone, so the field is
    // "active"; from 1 to 9 it is 8, so the field is "attributes".
    Fields.push_back((Old.Attributes ^ New.Attributes) == LoadOptionActive ? "active" : "attributes");
  }
  if (Old.Description != New.Description) {
    Fields.push_back("description");
  }
  // The ";" after each path keeps the borders between paths in the comparison, so the same hex
  // divided differently does not compare equal.
  auto Paths = [](const LoadOptionView& View) {
    std::string Hex;
    for (const PathView& Path : View.Paths) {
      Hex += Path.Hex + ";";
    }
    return Hex;
  };
  // A change in whether the entry decodes at all is also reported as a device path change, since
  // the paths may then look alike or be missing.
  if (Paths(Old) != Paths(New) || Old.Ok != New.Ok) {
    Fields.push_back("device path");
  }
  if (Old.OptionalData != New.OptionalData) {
    Fields.push_back("optional data");
  }
  // DiffSnapshot calls this only for files that differ, so when no decoded field shows the
  // difference the entry is still listed with a reason.
  if (Fields.empty()) {
    Fields.push_back("bytes");
  }
  return Fields;
}

// null stands for a variable that is absent and [] for one that is there but holds no numbers, so
// a reader of the JSON can tell the two apart.
std::string JsonNumbers(bool Present, const std::vector<uint16_t>& Values) {
  if (!Present) {
    return "null";
  }
  std::string Out = "[";
  for (size_t I = 0; I < Values.size(); I++) {
    Out += (I == 0 ? "" : ", ") + JsonString(Format("%04X", (unsigned)Values[I]));
  }
  return Out + "]";
}

std::string EntriesJson(const std::vector<EntryChange>& Entries, bool WithFields) {
  std::string Out = "[";
  for (size_t I = 0; I < Entries.size(); I++) {
    Out += std::string(I == 0 ? "" : ", ") + "{\"name\": " + JsonString(Entries[I].Name) +
           ", \"description\": " + JsonString(Entries[I].Description);
    if (WithFields) {
      Out += ", \"fields\": [";
      for (size_t J = 0; J < Entries[I].Fields.size(); J++) {
        Out += (J == 0 ? "" : ", ") + JsonString(Entries[I].Fields[J]);
      }
      Out += "]";
    }
    Out += "}";
  }
  return Out + "]";
}

}  // namespace

bool IsSnapshotName(const std::string& Name) {
  return !EntryPrefix(Name).empty() || std::find_if(std::begin(NumberNames), std::end(NumberNames),
                                                    [&](const char* N) { return Name == N; }) != std::end(NumberNames);
}

bool ReadBootVariables(const std::string& Directory, BootVariables* Variables, std::string* Error) {
  std::vector<std::string> Names;
  bool Marker = false;
  return NamesIn(Directory, &Names, &Marker, Error) && ReadFiles(Directory, Names, Variables, Error);
}

bool TakeSnapshot(const std::string& Directory, const ApplySettings& Settings, std::string* Folder, size_t* Count,
                  std::string* Error) {
  // The variables are all read before the folder is made, so a failed read leaves no empty folder
  // behind.
  BootVariables Variables;
  if (!ReadBootVariables(Directory, &Variables, Error) || !MakeBackupFolder(Settings, Folder, Error)) {
    return false;
  }
  std::vector<std::string> Written;
  bool Ok = true;
  for (const auto& [Name, File] : Variables) {
    Ok = WriteWholeFile(*Folder, Name + Suffix(), File, false, true, 0600, Error);
    if (!Ok) {
      break;
    }
    Written.push_back(*Folder + "/" + Name + Suffix());
  }
  // The marker last: a snapshot cut short is no snapshot.
  Ok = Ok &&
       WriteWholeFile(*Folder, SnapshotMarkerName,
                      std::vector<uint8_t>(MarkerText, MarkerText + sizeof(MarkerText) - 1), false, true, 0600, Error);
  // Only files written in full are in Written, and rmdir removes nothing but an empty folder, so
  // the clean-up cannot take away files that this call did not write.
  if (!Ok) {
    for (const std::string& Path : Written) {
      unlink(Path.c_str());
    }
    rmdir(Folder->c_str());
    return false;
  }
  *Count = Variables.size();
  return true;
}

bool ReadSnapshot(const std::string& Folder, BootVariables* Variables, std::string* Error) {
  std::vector<std::string> Names;
  bool Marker = false;
  if (!NamesIn(Folder, &Names, &Marker, Error)) {
    return false;
  }
  // Without the marker a variable that is not in the folder could merely have been left alone by a
  // command. Diffing or restoring by absence makes sense only for a whole snapshot.
  if (!Marker) {
    *Error = Folder +
             ": not a snapshot of every boot variable (a command's backup holds only what that command "
             "changed): devpath boot backup takes one";
    return false;
  }
  return ReadFiles(Folder, Names, Variables, Error);
}

SnapshotDiff DiffSnapshot(const BootVariables& Before, const BootVariables& After) {
  SnapshotDiff Diff;
  // The set joins the names of both sides without repeats and in sorted order, which makes the
  // output the same from run to run.
  std::set<std::string> Names;
  for (const auto& Pair : Before) {
    Names.insert(Pair.first);
  }
  for (const auto& Pair : After) {
    Names.insert(Pair.first);
  }
  for (const std::string& Name : Names) {
    auto Old = Before.find(Name);
    auto New = After.find(Name);
    bool Was = Old != Before.end();
    bool Is = New != After.end();
    // The whole files are compared, attribute word included, so a change of the variable's
    // attributes alone counts as a change.
    if (Was && Is && Old->second == New->second) {
      continue;
    }
    if (EntryPrefix(Name).empty()) {
      OrderChange Change;
      Change.Name = Name;
      Change.Before = Was;
      Change.After = Is;
      if (Was) {
        Change.BeforeValues = Numbers(Old->second);
      }
      if (Is) {
        Change.AfterValues = Numbers(New->second);
      }
      Diff.Orders.push_back(Change);
      continue;
    }
    EntryChange Change;
    Change.Name = Name;
    // The description comes from the newer file when there is one, and from the old file only for
    // a removed entry.
    Change.Description = Decoded(Name, Is ? New->second : Old->second).Description;
    if (!Was) {
      Diff.Added.push_back(Change);
    } else if (!Is) {
      Diff.Removed.push_back(Change);
    } else {
      Change.Fields = ChangedFields(Name, Old->second, New->second);
      Diff.Changed.push_back(Change);
    }
  }
  return Diff;
}

std::string DiffText(const SnapshotDiff& Diff, const std::string& Folder) {
  if (Diff.Empty()) {
    return "no change since " + EscapeForTerminal(Folder, true) + "\n";
  }
  std::string Out;
  for (const EntryChange& Change : Diff.Added) {
    Out += "added " + Change.Name + "\t" + EscapeForTerminal(Change.Description) + "\n";
  }
  for (const EntryChange& Change : Diff.Removed) {
    Out += "removed " + Change.Name + "\t" + EscapeForTerminal(Change.Description) + "\n";
  }
  for (const EntryChange& Change : Diff.Changed) {
    std::string Fields;
    for (const std::string& Field : Change.Fields) {
      Fields += (Fields.empty() ? "" : ", ") + Field;
    }
    Out += "changed " + Change.Name + "\t" + EscapeForTerminal(Change.Description) + "\t" + Fields + "\n";
  }
  for (const OrderChange& Change : Diff.Orders) {
    // A line reads, for example, "changed BootOrder", a tab, then "0001,0002 -> 0002,0001". A
    // variable that came into being has "(none)" on the left.
    Out += "changed " + Change.Name + "\t" + (Change.Before ? NumbersText(Change.BeforeValues) : "(none)") + " -> " +
           (Change.After ? NumbersText(Change.AfterValues) : "(none)") + "\n";
  }
  return Out;
}

std::string DiffJson(const SnapshotDiff& Diff, const std::string& Folder) {
  std::string Out = "{\n  \"schema\": 1,\n  \"command\": \"boot diff\",\n  \"backup\": " + JsonString(Folder) +
                    ",\n  \"added\": " + EntriesJson(Diff.Added, false) +
                    ",\n  \"removed\": " + EntriesJson(Diff.Removed, false) +
                    ",\n  \"changed\": " + EntriesJson(Diff.Changed, true) + ",\n  \"numbers\": [";
  for (size_t I = 0; I < Diff.Orders.size(); I++) {
    const OrderChange& Change = Diff.Orders[I];
    Out += std::string(I == 0 ? "" : ", ") + "{\"name\": " + JsonString(Change.Name) +
           ", \"before\": " + JsonNumbers(Change.Before, Change.BeforeValues) +
           ", \"after\": " + JsonNumbers(Change.After, Change.AfterValues) + "}";
  }
  return Out + "]\n}\n";
}

// Walks the three kinds in turn. Each entry that is in the snapshot but not in the folder gets a
// write with its saved attributes and data, and its number is worked into a copy of the present
// order. The order's own write is held back in Orders until the entries of every kind are planned.
BootPlan PlanRestoreMissing(const std::string& Directory, const std::string& Folder) {
  BootPlan Plan;
  BootVariables Saved;
  BootVariables Now;
  if (!ReadSnapshot(Folder, &Saved, &Plan.Error) || !ReadBootVariables(Directory, &Now, &Plan.Error)) {
    return Plan;
  }
  std::vector<VariableChange> Orders;
  std::vector<std::string> Restored;
  for (const char* Prefix : EntryPrefixes) {
    std::string Order = OrderOf(Prefix);
    // A snapshot without this order gives an empty Old: the entries are still written back, but no
    // order is touched for them.
    std::vector<uint16_t> Old = Saved.count(Order) ? Numbers(Saved[Order]) : std::vector<uint16_t>();
    bool HaveOrder = Now.count(Order) != 0;
    std::vector<uint16_t> New = HaveOrder ? Numbers(Now[Order]) : std::vector<uint16_t>();
    bool OrderChanged = false;
    for (const auto& [Name, File] : Saved) {
      if (EntryPrefix(Name) != Prefix || Now.count(Name) != 0) {
        continue;
      }
      VariableChange Change;
      Change.Name = Name;
      Change.HaveAttributes = true;
      // The attribute word is stored low byte first. The top byte is widened to unsigned before
      // its shift, since as an int it could reach the sign bit.
      Change.Attributes = (uint32_t)(File[0] | File[1] << 8 | File[2] << 16 | (uint32_t)File[3] << 24);
      Change.Data.assign(File.begin() + 4, File.end());
      Plan.Changes.push_back(Change);
      // The entry's name is recorded as read, so ApplyPlan looks again whether it is there before
      // it writes.
      PlanRead Read;
      Read.Name = Name;
      Plan.Read.push_back(Read);
      Restored.push_back(Name);
      // EntryPrefix has already checked that the last four characters are hex digits, so stoul
      // cannot throw here.
      uint16_t Number = (uint16_t)std::stoul(Name.substr(Name.size() - 4), nullptr, 16);
      auto Place = std::find(Old.begin(), Old.end(), Number);
      // An entry that was in no order stays out of it, and one the present order still names is
      // not added twice.
      if (Place == Old.end() || std::find(New.begin(), New.end(), Number) != New.end()) {
        continue;
      }
      // After the nearest entry before it in the old order that the order still holds.
      auto At = New.begin();
      // Walks back through the old order. With 0001,0002,0003,0004 saved and 0001,0004 now, 0002
      // goes in after 0001. 0003 then finds 0002, restored just before, and the result is
      // 0001,0002,0003,0004. When no earlier entry is left, the number goes to the front.
      for (auto Before = Place; Before != Old.begin();) {
        --Before;
        auto Found = std::find(New.begin(), New.end(), *Before);
        if (Found != New.end()) {
          At = Found + 1;
          break;
        }
      }
      New.insert(At, Number);
      OrderChanged = true;
    }
    if (OrderChanged) {
      // The new order is worked out from these exact bytes, so they are recorded in full and
      // ApplyPlan refuses the plan if the order has changed since.
      PlanRead Read;
      Read.Name = Order;
      Read.Present = HaveOrder;
      Read.BytesKnown = true;
      if (HaveOrder) {
        Read.File = Now[Order];
      }
      Plan.Read.push_back(Read);
      VariableChange Change;
      Change.Name = Order;
      for (uint16_t Number : New) {
        Change.Data.push_back((uint8_t)Number);
        Change.Data.push_back((uint8_t)(Number >> 8));
      }
      Orders.push_back(Change);
    }
  }
  // The entries first, then the orders that name them.
  Plan.Changes.insert(Plan.Changes.end(), Orders.begin(), Orders.end());
  Plan.Ok = true;
  if (Restored.empty()) {
    Plan.Notes.push_back("every entry of " + Folder + " is there: nothing to add back");
  } else {
    Plan.Notes.push_back("added back: " + Listed(Restored));
  }
  return Plan;
}

BootPlan PlanRestoreFolder(const std::string& Directory, const std::string& Folder) {
  std::vector<std::string> Saved;
  bool Whole = false;
  std::string Error;
  // A folder without the marker, or one that cannot be opened, goes to the plain PlanRestore,
  // which reads the folder itself and reports its own errors.
  if (!NamesIn(Folder, &Saved, &Whole, &Error) || !Whole) {
    return PlanRestore(Directory, Folder);
  }
  // Only the names now: a variable cut short is there too, and the restore mends it.
  std::vector<std::string> Now;
  bool Marker = false;
  if (!NamesIn(Directory, &Now, &Marker, &Error)) {
    BootPlan Failed;
    Failed.Error = Error;
    return Failed;
  }
  std::vector<std::string> Absent;
  std::vector<std::string> Kept;
  for (const std::string& Name : Now) {
    // With Boot0001 and BootOrder in the snapshot and Boot0001, Boot0002, BootNext and BootOrder
    // in the folder now, BootNext goes to Absent and is deleted, while Boot0002 goes to Kept and
    // is only named in the note.
    if (!std::binary_search(Saved.begin(), Saved.end(), Name)) {
      (EntryPrefix(Name).empty() ? Absent : Kept).push_back(Name);
    }
  }
  BootPlan Plan = PlanRestore(Directory, Folder, Absent);
  if (Plan.Ok && !Kept.empty()) {
    Plan.Notes.push_back("not in the snapshot, and kept: " + Listed(Kept) + " (devpath boot rm deletes an entry)");
  }
  return Plan;
}
