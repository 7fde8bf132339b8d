// The C API (dp_*) against the layers it wraps: each call's result is checked against
// what the core function gives for the same input.
//
// Input: a mode byte (bits 0-2: which call, bits 3-6: the flags DP_DISPLAY_ONLY,
// DP_NO_SHORTCUTS, DP_LENIENT, DP_EFIBOOTMGR; bit 7: an unknown flag bit as well),
// then the call's bytes: UTF-8 text for the from-text calls, path or node bytes for
// the to-text calls, two offset bytes and path bytes for dp_path_node, load option
// bytes for dp_load_option_parse, and for dp_load_option_build a description length
// byte, the description, a path-list length byte, the list, the optional data.
#include <errno.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "devicepath/core/Pool.h"
#include "fuzz/FuzzSupport.h"
#include "include/devicepath/devicepath.h"
#include "loadoption/LoadOption.h"
#include "path/DevicePath.h"
#include "tools/reader/PathText.h"
#include "tools/reader/ToolText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  return 0;
}

namespace {

const unsigned FlagBits[4] = {DP_DISPLAY_ONLY, DP_NO_SHORTCUTS, DP_LENIENT, DP_EFIBOOTMGR};

// UTF-8 of a UTF-16 text; false at an unpaired surrogate unless Replace, which makes it
// U+FFFD as the API's lenient conversion does.
bool Utf8Of(const CHAR16* Text, bool Replace, std::string* Out) {
  Out->clear();
  for (size_t I = 0; Text[I] != 0; I++) {
    uint32_t C = Text[I];
    if (C >= 0xD800 && C <= 0xDBFF && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      I++;
    } else if (C >= 0xD800 && C <= 0xDFFF) {
      if (!Replace) {
        return false;
      }
      C = 0xFFFD;
    }
    if (C < 0x80) {
      *Out += (char)C;
    } else if (C < 0x800) {
      *Out += (char)(0xC0 | C >> 6);
      *Out += (char)(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      *Out += (char)(0xE0 | C >> 12);
      *Out += (char)(0x80 | (C >> 6 & 0x3F));
      *Out += (char)(0x80 | (C & 0x3F));
    } else {
      *Out += (char)(0xF0 | C >> 18);
      *Out += (char)(0x80 | (C >> 12 & 0x3F));
      *Out += (char)(0x80 | (C >> 6 & 0x3F));
      *Out += (char)(0x80 | (C & 0x3F));
    }
  }
  return true;
}

// A failure's record is filled in and names a fault; a success's code is 0.
void CheckError(int Code, const dp_error& Error) {
  FUZZ_CHECK(Code <= 0);
  FUZZ_CHECK(Error.code == Code);
  if (Code != 0) {
    FUZZ_CHECK(Error.fault != DP_FAULT_NONE);
    FUZZ_CHECK(Error.message != nullptr && Error.message[0] != 0);
  }
}

// The API's to-text calls against DevicePathToText and DevicePathNodeToText.
void ToText(const std::vector<uint8_t>& Given, unsigned Flags, bool Node) {
  // Never a null pointer: no bytes is a path of size 0.
  std::vector<uint8_t> Bytes = Given;
  Bytes.reserve(1);
  const uint8_t* At = Bytes.data();
  char* Text = nullptr;
  dp_error Error = {};
  int Code = Node ? dp_node_to_text(At, Bytes.size(), Flags, &Text, &Error)
                  : dp_to_text(At, Bytes.size(), Flags, &Text, &Error);
  CheckError(Code, Error);
  if ((Flags & ~(DP_DISPLAY_ONLY | DP_NO_SHORTCUTS | DP_LENIENT | DP_EFIBOOTMGR)) != 0) {
    FUZZ_CHECK(Code == -EINVAL && Text == nullptr);
    return;
  }
  CHAR16* Core = nullptr;
  PathReport Report = {};
  const EFI_DEVICE_PATH_PROTOCOL* Path = (const EFI_DEVICE_PATH_PROTOCOL*)At;
  uint8_t Display = (Flags & DP_DISPLAY_ONLY) != 0;
  uint8_t Shortcuts = (Flags & DP_NO_SHORTCUTS) == 0;
  EFI_STATUS Status = Node ? DevicePathNodeToText(Path, Bytes.size(), Display, Shortcuts, &Core, &Report)
                           : DevicePathToText(Path, Bytes.size(), Display, Shortcuts, &Core, &Report);
  if (EFI_ERROR(Status)) {
    FUZZ_CHECK(Code != 0 && Text == nullptr);
    if (Status != EFI_OUT_OF_RESOURCES) {
      FUZZ_CHECK(Error.offset == Report.Offset);
    }
    return;
  }
  std::string Expected;
  bool Encodable = Utf8Of(Core, (Flags & (DP_LENIENT | DP_DISPLAY_ONLY)) != 0, &Expected);
  PoolFree(Core);
  if (Node && Bytes.size() >= 2 && Bytes[0] == 0x7F && Bytes[1] == 0xFF) {
    Expected.clear();
  }
  if (!Encodable) {
    FUZZ_CHECK(Code == -EILSEQ && Text == nullptr);
    return;
  }
  FUZZ_CHECK(Code == 0 && Text != nullptr);
  FUZZ_CHECK(Expected == Text);
  dp_free(Text);
}

// The API's from-text calls against the strict reader, or the path layer for
// DP_LENIENT alone; a path read prints through the API as the path layer prints it.
void FromText(const uint8_t* Data, size_t Size, unsigned Flags, bool Node) {
  std::string Text((const char*)Data, Size);
  uint8_t* Path = nullptr;
  size_t PathSize = 0;
  dp_error Error = {};
  int Code = Node ? dp_node_from_text(Text.data(), Text.size(), Flags, &Path, &PathSize, &Error)
                  : dp_from_text(Text.data(), Text.size(), Flags, &Path, &PathSize, &Error);
  CheckError(Code, Error);
  FUZZ_CHECK((Code == 0) == (Path != nullptr));
  std::u16string Wide;
  size_t Bad = 0;
  bool Utf8 = Utf8ToUtf16(Text, &Wide, &Bad);
  if ((Flags & ~(DP_DISPLAY_ONLY | DP_NO_SHORTCUTS | DP_LENIENT | DP_EFIBOOTMGR)) != 0) {
    FUZZ_CHECK(Code == -EINVAL);
    return;
  }
  // A NUL inside the length, and bytes that are not UTF-8: either may be named first.
  bool Nul = Text.find('\0') != std::string::npos;
  if (!Utf8 || Nul) {
    FUZZ_CHECK(Code == (Nul ? -EINVAL : -EILSEQ) || (Nul && !Utf8 && Code == -EILSEQ));
    return;
  }
  std::vector<uint8_t> Expected;
  bool Read;
  if ((Flags & (DP_LENIENT | DP_EFIBOOTMGR)) == DP_LENIENT) {
    Wide.push_back(0);
    EFI_DEVICE_PATH_PROTOCOL* Core = nullptr;
    uint64_t CoreSize = 0;
    PathReport Report = {};
    EFI_STATUS Status = Node ? DevicePathNodeFromText(Wide.data(), Wide.size() - 1, &Core, &Report)
                             : DevicePathFromText(Wide.data(), &Core, &CoreSize, &Report);
    Read = !EFI_ERROR(Status);
    if (Read) {
      CoreSize = Node ? (uint64_t)(((uint8_t*)Core)[2] | ((uint8_t*)Core)[3] << 8) : CoreSize;
      Expected.assign((uint8_t*)Core, (uint8_t*)Core + CoreSize);
      PoolFree(Core);
    }
  } else {
    TextOptions Options;
    Options.Lenient = (Flags & DP_LENIENT) != 0;
    Options.NodeOnly = Node;
    Options.Efibootmgr = (Flags & DP_EFIBOOTMGR) != 0;
    TextReading Reading = ReadPathText(Wide, Options);
    Read = Reading.Ok && (!Reading.Efibootmgr || Options.Efibootmgr);
    Expected = Reading.Bytes;
  }
  if (!Read) {
    FUZZ_CHECK(Code != 0);
    return;
  }
  FUZZ_CHECK(Code == 0);
  FUZZ_CHECK(std::vector<uint8_t>(Path, Path + PathSize) == Expected);
  ToText(Expected, Flags & (DP_DISPLAY_ONLY | DP_NO_SHORTCUTS), Node);
  dp_free(Path);
}

// dp_path_node: the node at the offset is the bytes there, and prints as the path
// layer prints that node.
void PathNode(const uint8_t* Data, size_t Size, unsigned Flags) {
  if (Size < 2) {
    return;
  }
  size_t Offset = (size_t)(Data[0] | Data[1] << 8);
  std::vector<uint8_t> Bytes(Data + 2, Data + Size);
  dp_node* Node = nullptr;
  dp_error Error = {};
  int Code = dp_path_node(Bytes.data(), Bytes.size(), Offset, Flags, &Node, &Error);
  CheckError(Code, Error);
  if (Code != 0) {
    FUZZ_CHECK(Node == nullptr);
    return;
  }
  FUZZ_CHECK(Node->offset == Offset && Node->length >= 4 && Offset + Node->length <= Bytes.size());
  FUZZ_CHECK(Node->type == Bytes[Offset] && Node->subtype == Bytes[Offset + 1]);
  FUZZ_CHECK(Node->next == (Node->type == 0x7F && Node->subtype == 0xFF ? 0 : Offset + Node->length));
  char* Text = nullptr;
  dp_error Again = {};
  std::vector<uint8_t> One(Bytes.begin() + (long)Offset, Bytes.begin() + (long)(Offset + Node->length));
  FUZZ_CHECK(dp_node_to_text(One.data(), One.size(), Flags, &Text, &Again) == 0);
  FUZZ_CHECK(std::strcmp(Text, Node->text) == 0);
  FUZZ_CHECK(Node->kind != nullptr);
  dp_free(Text);
  dp_free(Node);
}

// dp_load_option_parse against the load option layer's reader.
void ParseOption(const uint8_t* Data, size_t Size, unsigned Flags) {
  dp_load_option* Option = nullptr;
  dp_error Error = {};
  int Code = dp_load_option_parse(Data, Size, Flags, &Option, &Error);
  CheckError(Code, Error);
  LoadOptionLayout Layout = {};
  LoadOptionFault Fault = ReadLoadOption(Data, Size, &Layout);
  if (Fault != LoadOptionFault::None) {
    FUZZ_CHECK(Code != 0 && Option == nullptr);
    return;
  }
  if (Code != 0) {
    FUZZ_CHECK(Option == nullptr);
    return;
  }
  FUZZ_CHECK(Option->attributes == Layout.Attributes);
  FUZZ_CHECK(Option->file_path_list_size == Layout.FilePathListLength);
  FUZZ_CHECK(std::memcmp(Option->file_path_list, Data + Layout.FilePathListOffset, Layout.FilePathListLength) == 0);
  FUZZ_CHECK(Option->optional_data_size == Layout.OptionalDataSize);
  FUZZ_CHECK((Option->optional_data == nullptr) == (Layout.OptionalDataSize == 0));
  if (Layout.OptionalDataSize != 0) {
    FUZZ_CHECK(std::memcmp(Option->optional_data, Data + Layout.OptionalDataOffset, Layout.OptionalDataSize) == 0);
  }
  std::vector<CHAR16> Units;
  for (uint64_t I = 0; I < Layout.DescriptionUnits; I++) {
    Units.push_back(LoadOptionDescriptionUnit(Data, I));
  }
  Units.push_back(0);
  std::string Description;
  FUZZ_CHECK(Utf8Of(Units.data(), (Flags & DP_LENIENT) != 0, &Description));
  FUZZ_CHECK(Description == Option->description);
  // Built again from its parts, it is the same bytes.
  uint8_t* Built = nullptr;
  size_t BuiltSize = 0;
  dp_error Again = {};
  if (dp_load_option_build(Option->attributes, Option->description, Option->file_path_list, Option->file_path_list_size,
                           Option->optional_data, Option->optional_data_size, &Built, &BuiltSize, &Again) == 0) {
    bool Replaced = Description.find("\xEF\xBF\xBD") != std::string::npos;
    FUZZ_CHECK(Replaced || std::vector<uint8_t>(Built, Built + BuiltSize) == std::vector<uint8_t>(Data, Data + Size));
    dp_free(Built);
  }
  dp_free(Option);
}

// dp_load_option_build, then parsed back to its parts.
void BuildOption(const uint8_t* Data, size_t Size, unsigned Flags) {
  size_t At = 0;
  auto Take = [&](size_t Count) {
    Count = std::min(Count, Size - At);
    std::string Part((const char*)Data + At, Count);
    At += Count;
    return Part;
  };
  std::string Description = Take(At < Size ? Data[At++] : 0);
  std::string List = Take(At < Size ? Data[At++] : 0);
  std::string Optional = Take(Size - At);
  uint8_t* Built = nullptr;
  size_t BuiltSize = 0;
  dp_error Error = {};
  int Code = dp_load_option_build(Flags, Description.c_str(), (const uint8_t*)List.data(), List.size(),
                                  Optional.empty() ? nullptr : (const uint8_t*)Optional.data(), Optional.size(), &Built,
                                  &BuiltSize, &Error);
  CheckError(Code, Error);
  if (Code != 0) {
    FUZZ_CHECK(Built == nullptr);
    return;
  }
  dp_load_option* Option = nullptr;
  dp_error Again = {};
  FUZZ_CHECK(dp_load_option_parse(Built, BuiltSize, 0, &Option, &Again) == 0);
  FUZZ_CHECK(Option->attributes == Flags);
  FUZZ_CHECK(std::string(Option->description) == Description.substr(0, std::strlen(Description.c_str())));
  FUZZ_CHECK(std::string((const char*)Option->file_path_list, Option->file_path_list_size) == List);
  FUZZ_CHECK(Option->optional_data_size == Optional.size());
  FUZZ_CHECK(Optional.empty() || std::memcmp(Option->optional_data, Optional.data(), Optional.size()) == 0);
  dp_free(Option);
  dp_free(Built);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) {
    return 0;
  }
  PoolLeakGuard Guard;
  uint8_t Mode = Data[0];
  unsigned Flags = 0;
  for (int I = 0; I < 4; I++) {
    Flags |= (Mode >> (3 + I) & 1) ? FlagBits[I] : 0;
  }
  if (Mode & 0x80) {
    Flags |= 0x100;
  }
  Data++;
  Size--;
  switch (Mode & 7) {
    case 0:
    case 1:
      FromText(Data, Size, Flags, (Mode & 7) == 1);
      break;
    case 2:
    case 3:
      ToText(std::vector<uint8_t>(Data, Data + Size), Flags, (Mode & 7) == 3);
      break;
    case 4:
      PathNode(Data, Size, Flags & ~0x100u);
      break;
    case 5:
      ParseOption(Data, Size, Flags & ~0x100u);
      break;
    default:
      BuildOption(Data, Size, Mode);
      break;
  }
  return 0;
}
