// boot set and boot copy: plans made from the entry's bytes as they are.
#include "tools/boot/BootEdit.h"

#include <algorithm>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "loadoption/LoadOption.h"
#include "path/DevicePath.h"
#include "tools/boot/BootEntries.h"
#include "tools/boot/VariableFiles.h"
#include "tools/reader/PathMatch.h"

namespace {

// A plan that carries nothing but its error. Ok is left at BootPlan's default; PlanSet turns it on
// only after its last step that can fail.
BootPlan Failed(const std::string& Error) {
  BootPlan Plan;
  Plan.Error = Error;
  return Plan;
}

// The entry's file as it is, recorded in the plan so that a change before the write
// stops it; false with the error.
bool ReadEntry(const std::string& Directory, const std::string& Name, BootPlan* Plan, std::vector<uint8_t>* Data,
               std::string* Error) {
  std::string Path = Directory + "/" + Name + "-" + GlobalVariableGuidText;
  VariableState Now = ReadVariableState(Path);
  if (!Now.Error.empty()) {
    *Error = Now.Error;
    return false;
  }
  if (!Now.Present) {
    *Error = Name + ": no such entry";
    return false;
  }
  if (Now.Damaged) {
    *Error = Path + ": shorter than its 4-byte attribute word (a write cut off); devpath boot rm deletes it";
    return false;
  }
  // The record holds the whole file, attribute word included, while Data below gets only the load
  // option.
  PlanRead Read;
  Read.Name = Name;
  Read.Present = true;
  Read.BytesKnown = true;
  Read.File = Now.File;
  Plan->Read.push_back(Read);
  // The first 4 bytes are the variable's own attribute word, not the option's Attributes. The
  // Damaged check above has to come first, since begin() + 4 needs at least 4 bytes. A file of
  // exactly 4 gives empty Data, which SplitOption then refuses.
  Data->assign(Now.File.begin() + 4, Now.File.end());
  return true;
}

// The parts of a load option, as stored.
struct Parts {
  uint32_t Attributes = 0;
  std::vector<uint8_t> Description;  // UTF-16 units with their NUL, as stored
  std::vector<uint8_t> List;
  std::vector<uint8_t> Data;
};

// Cuts the option at the offsets ReadLoadOption finds and decodes nothing, so that parts left
// alone go back through JoinOption byte for byte. With a 6-byte header and a description of two
// letters and a NUL, the list starts at 6 + 6 = 12; a 20-byte list puts the optional data at 32.
bool SplitOption(const std::string& Name, const std::vector<uint8_t>& Option, Parts* Out, std::string* Error) {
  LoadOptionLayout Layout;
  // ReadLoadOption gives only a fault code, so the option is decoded once more for the words that
  // describe it. The hint takes the four hex digits that end the name.
  if (ReadLoadOption(Option.data(), Option.size(), &Layout) != LoadOptionFault::None) {
    *Error = Name + ": " + DecodeLoadOption(Name, Option).Error + " (devpath boot " + Name.substr(Name.size() - 4) +
             " shows it)";
    return false;
  }
  Out->Attributes = Layout.Attributes;
  Out->Description.assign(Option.begin() + LoadOptionDescriptionOffset, Option.begin() + Layout.FilePathListOffset);
  Out->List.assign(Option.begin() + Layout.FilePathListOffset, Option.begin() + Layout.OptionalDataOffset);
  Out->Data.assign(Option.begin() + Layout.OptionalDataOffset, Option.end());
  return true;
}

// The option again from its parts; false when it is too big.
bool JoinOption(const Parts& In, std::vector<uint8_t>* Option, std::string* Error) {
  // FilePathListLength is a 16-bit field: 65535 bytes is the most it can tell, and 65536 would be
  // stored as 0.
  if (In.List.size() > 0xFFFF) {
    *Error = "the device paths are too long for FilePathListLength";
    return false;
  }
  // Both header fields are stored low byte first. Attributes 1 with a 300-byte list (0x012C) gives
  // 01 00 00 00 2C 01.
  std::vector<uint8_t> Out = {(uint8_t)In.Attributes,         (uint8_t)(In.Attributes >> 8),
                              (uint8_t)(In.Attributes >> 16), (uint8_t)(In.Attributes >> 24),
                              (uint8_t)In.List.size(),        (uint8_t)(In.List.size() >> 8)};
  Out.insert(Out.end(), In.Description.begin(), In.Description.end());
  Out.insert(Out.end(), In.List.begin(), In.List.end());
  Out.insert(Out.end(), In.Data.begin(), In.Data.end());
  *Option = std::move(Out);
  return true;
}

// Writes the description as the option stores it: 16-bit units, low byte first, then a NUL unit.
// The units of "Ab" become 41 00 62 00 00 00. When LabelText refuses the label, Units is left
// untouched.
bool LabelUnits(const std::string& Label, std::vector<uint8_t>* Units, std::string* Error) {
  std::u16string Description;
  if (!LabelText(Label, &Description, Error)) {
    return false;
  }
  // PlanSet passes the entry's old description here, which must go before the new units are added.
  Units->clear();
  for (char16_t C : Description) {
    Units->push_back((uint8_t)C);
    Units->push_back((uint8_t)(C >> 8));
  }
  Units->push_back(0);
  Units->push_back(0);
  return true;
}

// The node offsets of the list's first instance, ending with its end node's (of the
// instance or of the whole path); false when the first path is not well formed.
bool FirstInstanceNodes(const std::vector<uint8_t>& List, std::vector<uint64_t>* Offsets) {
  // The whole first path is checked before any offset is given out. Nodes of 12 and 30 bytes
  // before the end node give the offsets 0, 12 and 42.
  if (FirstPathOfList(List.data(), List.size()).empty()) {
    return false;
  }
  uint64_t Offset = 0;
  while (true) {
    const EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    // Recorded before the call, because NextPathNode moves Offset on to the node after the one it
    // returns.
    Offsets->push_back(Offset);
    if (EFI_ERROR(NextPathNode((const EFI_DEVICE_PATH_PROTOCOL*)List.data(), List.size(), &Offset, &Node, nullptr))) {
      return false;
    }
    // The type alone is tested, so the end of an instance stops the walk as the end of the whole
    // path does. On success the list therefore has at least one offset, and callers may use
    // back().
    if (Node->Type == EndDevicePathType) {
      return true;
    }
  }
}

std::string EntryNumberText(const std::string& Name) { return Name.substr(Name.size() - 4); }

}  // namespace

// A first path of 40 bytes in a list of 60, replaced by one of 24, gives 24 + 20 = 44 bytes. The
// result is built apart and moved to Out at the end, so a failure leaves Out as it was.
bool ReplaceFirstPath(const std::vector<uint8_t>& List, const std::vector<uint8_t>& Path, std::vector<uint8_t>* Out) {
  std::vector<uint8_t> First = FirstPathOfList(List.data(), List.size());
  if (First.empty()) {
    return false;
  }
  std::vector<uint8_t> Result = Path;
  Result.insert(Result.end(), List.begin() + (ptrdiff_t)First.size(), List.end());
  *Out = std::move(Result);
  return true;
}

// Out may be List itself, as PlanSet calls it: everything is copied from List into Result before
// Out is written.
bool ReplaceLoader(const std::vector<uint8_t>& List, const std::u16string& Loader, std::vector<uint8_t>* Out,
                   std::string* Error) {
  std::vector<uint64_t> Offsets;
  if (!FirstInstanceNodes(List, &Offsets)) {
    *Error = "the entry's first device path is not well formed";
    return false;
  }
  // The file nodes at the end of the first instance go; the loader's node takes their
  // place, and what follows (other instances, other paths) stays.
  size_t Keep = Offsets.size() - 1;
  // Steps back from the end node over file nodes only. With an HD node at 0, a file node at 42 and
  // the end node at 90, Keep goes from 2 to 1 and the cut is at 42. Without a file node nothing is
  // cut, and the loader goes in just before the end node. A file node with another kind of node
  // after it stays.
  while (Keep > 0 && List[Offsets[Keep - 1]] == MediaDevicePathType &&
         List[Offsets[Keep - 1] + 1] == MediaFilePathSubType) {
    Keep--;
  }
  EFI_DEVICE_PATH_PROTOCOL* File = nullptr;
  PathReport Report = {};
  if (EFI_ERROR(FilePathNodeFromText(Loader.data(), Loader.size(), &File, &Report))) {
    *Error = "--loader: no memory for the file-path node";
    return false;
  }
  std::vector<uint8_t> Result(List.begin(), List.begin() + (ptrdiff_t)Offsets[Keep]);
  Result.insert(Result.end(), NodeBytes(File), NodeBytes(File) + NodeLength(File));
  // The node comes from the pool and is ours to free, but only after its bytes have been copied.
  PoolFree(File);
  // Resumes at the old end node itself, so that the instance keeps the kind of end it had.
  Result.insert(Result.end(), List.begin() + (ptrdiff_t)Offsets.back(), List.end());
  *Out = std::move(Result);
  return true;
}

bool AppendToFirstPath(const std::vector<uint8_t>& List, const std::vector<uint8_t>& Nodes, std::vector<uint8_t>* Out) {
  std::vector<uint64_t> Offsets;
  std::vector<uint8_t> Added = FirstPathOfList(Nodes.data(), Nodes.size());
  // Added is empty when Nodes is not well formed. The size test also keeps the subtraction of an
  // end node below within the vector.
  if (!FirstInstanceNodes(List, &Offsets) || Added.size() < sizeof(EndEntireNode)) {
    return false;
  }
  std::vector<uint8_t> Result(List.begin(), List.begin() + (ptrdiff_t)Offsets.back());
  // The end node of the added path is left out, since an end node in the middle would cut off what
  // follows. The list's own end node comes next.
  Result.insert(Result.end(), Added.begin(), Added.end() - sizeof(EndEntireNode));
  Result.insert(Result.end(), List.begin() + (ptrdiff_t)Offsets.back(), List.end());
  *Out = std::move(Result);
  return true;
}

// Reads and splits the entry, changes the parts asked for, and joins them again. Nothing is
// written here: the plan carries both the bytes read and the bytes to write.
BootPlan PlanSet(const std::string& Directory, const SetRequest& Request) {
  std::string Name = EntryName(Request.Kind, Request.Number);
  BootPlan Plan;
  std::vector<uint8_t> Option;
  std::string Error;
  Parts Entry;
  if (!ReadEntry(Directory, Name, &Plan, &Option, &Error) || !SplitOption(Name, Option, &Entry, &Error)) {
    return Failed(Error);
  }
  if (Request.HaveLabel && !LabelUnits(Request.Label, &Entry.Description, &Error)) {
    return Failed(Error);
  }
  std::vector<uint8_t> List = Entry.List;
  if (Request.HavePath && !ReplaceFirstPath(Entry.List, Request.Path, &List)) {
    return Failed(Name + ": the entry's first device path is not well formed (devpath boot shows it)");
  }
  // Runs after the path is replaced, so when both are given the loader goes into the new path, in
  // place of any file nodes at its end.
  if (Request.HaveLoader && !ReplaceLoader(List, Request.Loader, &List, &Error)) {
    return Failed(Name + ": " + Error);
  }
  Entry.List = std::move(List);
  if (Request.HaveData) {
    Entry.Data = Request.OptionalData;
  }
  // Bit 0 alone, when asked: every other attribute bit stays as it is.
  if (Request.HaveActive) {
    Entry.Attributes = Request.Active ? Entry.Attributes | LoadOptionActive : Entry.Attributes & ~LoadOptionActive;
  }
  std::vector<uint8_t> New;
  if (!JoinOption(Entry, &New, &Error)) {
    return Failed(Error);
  }
  Plan.Ok = true;
  // The change holds the load option alone, without the 4-byte attribute word that ReadEntry took
  // off.
  VariableChange Change;
  Change.Name = Name;
  Change.Data = std::move(New);
  Plan.Changes.push_back(Change);
  return Plan;
}

// Turns the entry into an AddRequest and leaves the new entry's plan to PlanAdd. The source is
// only read.
BootPlan PlanCopy(const std::string& Directory, const CopyRequest& Request) {
  std::string Name = EntryName(Request.Kind, Request.Number);
  BootPlan Source;
  std::vector<uint8_t> Option;
  std::string Error;
  Parts Entry;
  if (!ReadEntry(Directory, Name, &Source, &Option, &Error) || !SplitOption(Name, Option, &Entry, &Error)) {
    return Failed(Error);
  }
  AddRequest Add;
  Add.Kind = Request.Kind;
  // The whole list is taken, so paths after the first are copied too; nodes to append change only
  // the first.
  Add.Path = Entry.List;
  if (!Request.Append.empty() && !AppendToFirstPath(Entry.List, Request.Append, &Add.Path)) {
    return Failed(Name + ": the entry's first device path is not well formed (devpath boot shows it)");
  }
  if (Request.HaveLabel) {
    Add.Label = Request.Label;
  } else {
    // AddRequest takes its label as text, so the stored units are decoded rather than copied.
    LoadOptionView View = DecodeLoadOption(Name, Option);
    Add.Label = View.Description;
  }
  Add.OptionalData = Entry.Data;
  // Passed on outright, so that a copy of an inactive or hidden entry is inactive or hidden as
  // well.
  Add.HaveAttributes = true;
  Add.Attributes = Entry.Attributes;
  Add.HaveNumber = Request.HaveNewNumber;
  Add.Number = Request.NewNumber;
  Add.Last = Request.Last;
  if (Request.HaveNewNumber && Request.NewNumber == Request.Number) {
    return Failed("copy: " + Name + " is the entry copied; give another --number");
  }
  BootPlan Plan = PlanAdd(Directory, Add);
  if (Plan.Ok) {
    // PlanAdd knows nothing of the source, so the source's record is put with its own: a source
    // changed before the write then stops the copy too.
    Plan.Read.insert(Plan.Read.begin(), Source.Read.begin(), Source.Read.end());
    Plan.Notes.push_back(Plan.NewEntry + " is a copy of " + Name + " (devpath boot rm " +
                         EntryNumberText(Plan.NewEntry) + " takes it away)");
  }
  return Plan;
}

bool HardwarePrefix(const std::vector<uint8_t>& Path, std::vector<uint8_t>* Prefix, std::string* Error) {
  uint64_t Offset = 0;
  while (true) {
    // NextPathNode moves Offset past the node it returns; the prefix must end where the HD node
    // begins. After nodes of 12 and 6 bytes At is 18, and the prefix is those 18 bytes, with no
    // end node.
    uint64_t At = Offset;
    const EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    if (EFI_ERROR(NextPathNode((const EFI_DEVICE_PATH_PROTOCOL*)Path.data(), Path.size(), &Offset, &Node, nullptr))) {
      *Error = "its device path is not well formed";
      return false;
    }
    // The end of the first instance stops the search as well: an HD node in a later instance is
    // not looked for.
    if (Node->Type == EndDevicePathType) {
      *Error = "its path has no HD node, so no prefix before one";
      return false;
    }
    if (Node->Type == MediaDevicePathType && Node->SubType == MediaHardDriveSubType) {
      if (At == 0) {
        *Error = "its path starts at its HD node (the short form): there is no prefix before it";
        return false;
      }
      Prefix->assign(Path.begin(), Path.begin() + (ptrdiff_t)At);
      return true;
    }
  }
}

bool EntryFirstPath(const std::string& Directory, const std::string& Which, std::string* Name,
                    std::vector<uint8_t>* Path, std::string* Error, bool* UsageError) {
  uint16_t Number = 0;
  *UsageError = false;
  if (Which == "current") {
    std::string File = Directory + "/BootCurrent-" + GlobalVariableGuidText;
    VariableState Now = ReadVariableState(File);
    std::vector<uint16_t> Values;
    std::string Why;
    // The order of the tests matters: data() + 4 may be formed only once the file is known to hold
    // its attribute word. DecodeNumbers with List false demands exactly 2 bytes, so Values[0]
    // exists below.
    if (!Now.Error.empty() || !Now.Present || Now.Damaged ||
        !DecodeNumbers(Now.File.data() + 4, Now.File.size() - 4, false, &Values, &Why)) {
      *Error = "--prefix-from current: " +
               (!Now.Error.empty() ? Now.Error
                : !Now.Present     ? std::string("there is no BootCurrent (the firmware did not say what it booted)")
                                   : "BootCurrent: " + (Why.empty() ? std::string("cut short") : Why));
      return false;
    }
    Number = Values[0];
  } else if (!ParseBootNumber(Which, &Number)) {
    *Error = "--prefix-from: \"" + Which + "\" is neither a boot number nor current";
    *UsageError = true;
    return false;
  }
  *Name = EntryName(EntryKind::Boot, Number);
  // ReadEntry needs a plan to record what it read; nothing is written to this entry, so the record
  // is dropped.
  BootPlan Unused;
  std::vector<uint8_t> Option;
  Parts Entry;
  if (!ReadEntry(Directory, *Name, &Unused, &Option, Error) || !SplitOption(*Name, Option, &Entry, Error)) {
    return false;
  }
  *Path = FirstPathOfList(Entry.List.data(), Entry.List.size());
  if (Path->empty()) {
    *Error = *Name + ": its first device path is not well formed";
    return false;
  }
  return true;
}
