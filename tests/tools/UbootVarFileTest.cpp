// U-Boot's variable file: the codec on good and damaged files, and every boot command,
// var and vars run on --uboot-var FILE through the built tool.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/DiskImages.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/boot/Partitions.h"
#include "tools/boot/UbootVarFile.h"
#include "tools/boot/VariableFiles.h"
#include "tools/reader/ToolText.h"

namespace {

using namespace diskimages;

// The namespace of the UEFI global variables, such as BootOrder. It is written in lower case
// because tests compare it directly with what GuidText returns.
const char GlobalGuid[] = "8be4df61-93ca-11d2-aa0d-00e098032b8c";
const char VendorGuid[] = "11111111-2222-3333-4444-555555555555";

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void. A GUID that fails
// to parse is therefore reported, and the test runs on with whatever the 16 bytes hold.
std::vector<uint8_t> GuidBytes(const char* Text) {
  std::vector<uint8_t> Guid(16);
  EXPECT_TRUE(GuidFromText(Text, Guid.data()));
  return Guid;
}

// One entry as U-Boot lays it out; Padding is what fills it to 8 bytes.
std::vector<uint8_t> Entry(const std::u16string& Name, const char* Guid, uint32_t Attributes,
                           const std::vector<uint8_t>& Data, uint64_t Time = 0, uint8_t Padding = 0) {
  // The fixed part takes 32 bytes: data size at 0, attributes at 4, time at 8 and GUID at 16. The
  // size field counts only Data, not the name or the padding, so a reader has to find the name's
  // end before it can find the data.
  std::vector<uint8_t> Out(32);
  Put32(&Out, 0, (uint32_t)Data.size());
  Put32(&Out, 4, Attributes);
  Put64(&Out, 8, Time);
  std::vector<uint8_t> G = GuidBytes(Guid);
  std::memcpy(&Out[16], G.data(), 16);
  // The added NUL is part of the stored name, and each UTF-16 unit goes out low byte first.
  // TestVar thus takes 16 bytes: seven characters and the NUL.
  for (char16_t C : Name + u'\0') {
    Out.push_back((uint8_t)C);
    Out.push_back((uint8_t)(C >> 8));
  }
  Out.insert(Out.end(), Data.begin(), Data.end());
  // Padding is reckoned from the entry's own start. That also aligns it in the file, since the
  // header is 24 bytes and every earlier entry a multiple of 8. TestVar with 4 data bytes is 32 +
  // 16 + 4 = 52, padded to 56.
  while (Out.size() % 8 != 0) {
    Out.push_back(Padding);
  }
  return Out;
}

// The header made right for the entries: the magic, the length, the CRC32.
std::vector<uint8_t> Sealed(const std::vector<uint8_t>& Entries) {
  // Starts zeroed, so the first 8 bytes, which nothing below sets, stay zero.
  std::vector<uint8_t> Out(24, 0);
  Out.insert(Out.end(), Entries.begin(), Entries.end());
  Put64(&Out, 8, UbootVarMagic);
  // The length counts the header too, while the CRC32 covers only what follows it. For the
  // observed file that is a length of 144 and a checksum over 120 bytes. As the header lies
  // outside the checksum, a test can alter a header field without upsetting the CRC.
  Put32(&Out, 16, (uint32_t)Out.size());
  Put32(&Out, 20, Crc32(Out.data() + 24, Out.size() - 24));
  return Out;
}

std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> Parts) {
  std::vector<uint8_t> Out;
  for (const auto& Part : Parts) {
    Out.insert(Out.end(), Part.begin(), Part.end());
  }
  return Out;
}

// Name, NUL and data come to 32 + 26 + 6 = 64 bytes, so this entry has no padding. Tests compare
// Raw with these exact bytes, so changing its name or data also moves the sizes and offsets
// expected further down, such as 144 and 88.
const std::vector<uint8_t> PlatformLang = Entry(u"PlatformLang", GlobalGuid, 7, {'e', 'n', '-', 'U', 'S', 0});
const std::vector<uint8_t> TestVar = Entry(u"TestVar", GlobalGuid, 7, {0x78, 0x56, 0x34, 0x12});

// The file U-Boot wrote after `env set -e -nv -bs -rt TestVar =0x12345678`.
std::vector<uint8_t> ObservedFile() { return Sealed(Join({PlatformLang, TestVar})); }

TEST(UbootVarFile, TheObservedFileDecodesAndEncodesToItsOwnBytes) {
  std::vector<uint8_t> Bytes = ObservedFile();
  // 24 for the header, 64 for PlatformLang and 56 for TestVar. The damaged cases quote this length
  // in their messages.
  ASSERT_EQ(Bytes.size(), 144u);
  UbootVarFile File;
  std::string Error;
  ASSERT_TRUE(DecodeUbootVarFile(Bytes.data(), Bytes.size(), &File, &Error)) << Error;
  ASSERT_EQ(File.Variables.size(), 2u);
  EXPECT_EQ(File.Variables[0].Name, u"PlatformLang");
  EXPECT_EQ(File.Variables[0].Attributes, 7u);
  EXPECT_EQ(File.Variables[0].Data, (std::vector<uint8_t>{'e', 'n', '-', 'U', 'S', 0}));
  EXPECT_EQ(GuidText(File.Variables[1].Guid), GlobalGuid);
  EXPECT_EQ(File.Variables[1].Name, u"TestVar");
  EXPECT_EQ(EncodeUbootVarFile(File), Bytes);
  // Laid out afresh, the entries come out as U-Boot lays them.
  for (UbootVariable& Variable : File.Variables) {
    // Without its raw bytes an entry has to be rebuilt from its fields, so this second comparison
    // checks the layout code, where the first could pass by copying Raw. It can match because both
    // entries were padded with zeros.
    Variable.Raw.clear();
  }
  EXPECT_EQ(EncodeUbootVarFile(File), Bytes);
}

TEST(UbootVarFile, UnknownEntriesAreKeptByteForByte) {
  // Another vendor's variable with a time and odd padding, and a name no file could carry.
  std::vector<uint8_t> Vendor = Entry(u"VendorState", VendorGuid, 0x27, {1, 2, 3}, 0x0123456789ABCDEFull, 0xA5);
  std::vector<uint8_t> Slashed = Entry(u"a/b", VendorGuid, 7, {9}, 0, 0x5A);
  std::vector<uint8_t> Bytes = Sealed(Join({PlatformLang, Vendor, Slashed}));
  UbootVarFile File;
  std::string Error;
  ASSERT_TRUE(DecodeUbootVarFile(Bytes.data(), Bytes.size(), &File, &Error)) << Error;
  ASSERT_EQ(File.Variables.size(), 3u);
  EXPECT_EQ(File.Variables[1].Time, 0x0123456789ABCDEFull);
  EXPECT_EQ(File.Variables[1].Raw, Vendor);
  // Raw stays empty, so this one entry is laid out from its fields while its neighbours keep their
  // bytes. The expected file has it last, with time 0 and zero padding.
  UbootVariable Added;
  Added.Name = u"New";
  std::vector<uint8_t> G = GuidBytes(GlobalGuid);
  std::memcpy(Added.Guid, G.data(), 16);
  Added.Attributes = 7;
  Added.Data = {1};
  File.Variables.push_back(Added);
  EXPECT_EQ(EncodeUbootVarFile(File), Sealed(Join({PlatformLang, Vendor, Slashed, Entry(u"New", GlobalGuid, 7, {1})})));
}

// One file that must be refused. Name labels the case in a failure's output and plays no part in
// the check.
struct Damage {
  const char* Name;
  std::vector<uint8_t> Bytes;
  const char* Message;  // part of the error
};

std::vector<Damage> DamagedFiles() {
  std::vector<Damage> Cases;
  std::vector<uint8_t> Good = ObservedFile();
  Cases.push_back({"shorter than a header", std::vector<uint8_t>(Good.begin(), Good.begin() + 20), "24-byte header"});
  std::vector<uint8_t> Magic = Good;
  // Byte 15 is the top byte of the little-endian magic at offset 8, which is why the message shows
  // the number beginning with 02.
  Magic[15] = 0x02;
  Cases.push_back({"bad magic", Magic, "magic 0x0261566966456255"});
  // The header still claims 144 bytes in this case and the next, so the real size differs from it
  // by 8 in either direction.
  std::vector<uint8_t> Cut(Good.begin(), Good.end() - 8);
  Cases.push_back({"cut short", Cut, "length of 144 bytes, the file has 136 (cut short)"});
  std::vector<uint8_t> Longer = Good;
  Longer.resize(Good.size() + 8);
  Cases.push_back({"bytes past its length", Longer, "length of 144 bytes, the file has 152"});
  std::vector<uint8_t> Tiny = Good;
  // A length of 12 is less than the 24 bytes the header takes up.
  Put32(&Tiny, 16, 12);
  Cases.push_back({"length below the header", Tiny, "shorter than the header itself"});
  std::vector<uint8_t> Crc = Good;
  // Offset 100 lies in the second entry, which starts at 88, at byte 12 of it: inside the time
  // field. The structure stays sound, so only the checksum can tell.
  Crc[100] ^= 1;
  Cases.push_back({"a byte changed under the CRC", Crc, "CRC32 0x"});
  // From here on the files are sealed after the damage, so length and CRC32 are right and the
  // decoder has to reach the entries to find the fault. The bad entry mostly follows a good
  // PlatformLang, hence offset 24 + 64 = 88.
  Cases.push_back({"an entry's header cut",
                   Sealed(Join({PlatformLang, std::vector<uint8_t>(TestVar.begin(), TestVar.begin() + 24)})),
                   "entry at offset 88 (0x58): 24 bytes left"});
  std::vector<uint8_t> NoEnd = Entry(u"AB", GlobalGuid, 7, {});
  NoEnd.resize(32 + 4);  // the name's two characters, no NUL
  // Fills the entry back up to 40 bytes with four 'C' bytes, which read as two more characters.
  // The name then runs to the end of the file with no NUL.
  NoEnd.resize(40, 'C');
  Cases.push_back({"a name without its end", Sealed(Join({PlatformLang, NoEnd})), "its name runs past the end"});
  std::vector<uint8_t> Overlong = TestVar;
  // Only the size field lies; the name is still readable, so the message can give it.
  Put32(&Overlong, 0, 4000);
  Cases.push_back({"data past the end", Sealed(Join({PlatformLang, Overlong})), "(TestVar): 4000 bytes of data"});
  std::vector<uint8_t> Unpadded = Join({PlatformLang, TestVar});
  // TestVar's data ends at 52 of its 56 bytes, so dropping 4 takes the padding and leaves the data
  // whole.
  Unpadded.resize(Unpadded.size() - 4);
  Cases.push_back({"padding cut", Sealed(Unpadded), "ends inside its padding"});
  Cases.push_back(
      {"one variable twice", Sealed(Join({TestVar, PlatformLang, TestVar})), "a second entry for TestVar-"});
  Cases.push_back({"an empty name", Sealed(Entry(u"", GlobalGuid, 7, {1})), "an empty name"});
  return Cases;
}

TEST(UbootVarFile, DamagedFilesAreRefusedSayingWhatIsWrong) {
  for (const Damage& Case : DamagedFiles()) {
    UbootVarFile File;
    std::string Error;
    EXPECT_FALSE(DecodeUbootVarFile(Case.Bytes.data(), Case.Bytes.size(), &File, &Error)) << Case.Name;
    EXPECT_NE(Error.find(Case.Message), std::string::npos) << Case.Name << ": " << Error;
    // Several cases hold a good entry before the bad one. A refused file must not hand back the
    // entries read up to that point.
    EXPECT_TRUE(File.Variables.empty()) << Case.Name;
  }
}

TEST(UbootVarFile, GuidTextGoesBothWays) {
  uint8_t Guid[16];
  ASSERT_TRUE(GuidFromText("8BE4DF61-93CA-11D2-AA0D-00E098032B8C", Guid));
  // The first three groups of a GUID are stored low byte first, so 8BE4DF61 begins with 0x61 and
  // ends with 0x8B at index 3. The last two groups keep the order of the text, so index 8 is 0xAA.
  // Upper case is accepted, but the text comes back in lower case.
  EXPECT_EQ(Guid[0], 0x61);
  EXPECT_EQ(Guid[3], 0x8B);
  EXPECT_EQ(Guid[8], 0xAA);
  EXPECT_EQ(GuidText(Guid), GlobalGuid);
  // One digit short, an underscore in place of a hyphen, and a last character that is no hex
  // digit.
  for (const char* Bad : {"8be4df61-93ca-11d2-aa0d-00e098032b8", "8be4df61_93ca-11d2-aa0d-00e098032b8c",
                          "8be4df61-93ca-11d2-aa0d-00e098032b8g"}) {
    EXPECT_FALSE(GuidFromText(Bad, Guid)) << Bad;
  }
}

// ---- The tool on --uboot-var ----------------------------------------------------

std::vector<uint8_t> ReadAll(const std::string& Path) {
  // A file that can't be opened gives an empty vector, not an error.
  std::ifstream In(Path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// The one folder a command made under a --backup root.
std::string OnlyFolder(const std::string& Root) {
  std::vector<std::string> Names;
  if (DIR* Folder = opendir(Root.c_str())) {
    while (struct dirent* Entry = readdir(Folder)) {
      // Skips "." and ".." along with any hidden name.
      if (Entry->d_name[0] != '.') {
        Names.push_back(Entry->d_name);
      }
    }
    closedir(Folder);
  }
  EXPECT_EQ(Names.size(), 1u) << Root;
  // Falls back to Root when nothing was made, so the caller carries on and fails at its own check
  // instead of indexing an empty list.
  return Names.empty() ? Root : Root + "/" + Names[0];
}

// The file's variables by name, each as "attributes:hex of data"; fails on a bad file.
std::map<std::string, std::string> Variables(const std::string& Path, UbootVarFile* Out = nullptr) {
  std::vector<uint8_t> Bytes = ReadAll(Path);
  UbootVarFile File;
  std::string Error;
  EXPECT_TRUE(DecodeUbootVarFile(Bytes.data(), Bytes.size(), &File, &Error)) << Error;
  std::map<std::string, std::string> Out_;
  for (const UbootVariable& V : File.Variables) {
    // The GUID is not part of the key: of two variables with one name in different namespaces, the
    // later in the file wins. Data is in file byte order, so a BootOrder of 0000,0001 reads
    // "7:00000100".
    Out_[Narrow(V.Name)] = std::to_string(V.Attributes) + ":" + BytesToHex(V.Data.data(), V.Data.size());
  }
  if (Out != nullptr) {
    *Out = File;
  }
  return Out_;
}

// A folder with a GPT disk image, ubootefi.var as U-Boot left it plus another vendor's
// variable, and a state folder for the backups.
struct UbootFixture {
  TempDir Work;
  std::string Disk;
  // Read afresh by each Run, so a test can point it at a link or a missing file after
  // construction.
  std::string File;
  std::string State;
  std::vector<uint8_t> Vendor = Entry(u"VendorState", VendorGuid, 0x27, {1, 2, 3}, 0x0123456789ABCDEFull, 0xA5);
  UbootFixture() {
    GptLayout Layout;
    Layout.Parts = {{1, 34, 90}};
    Disk = Work.Write("disk.img", GptDisk(Layout));
    File = Work.Write("ubootefi.var", Sealed(Join({PlatformLang, Vendor})));
    State = Work.Path() + "/state";
  }
  ToolResult Run(std::vector<std::string> Args) {
    Args.insert(Args.end(), {"--uboot-var", File});
    // Set before each run because the variable outlives a fixture in this process, and another
    // fixture's folder would otherwise still be in force.
    setenv("XDG_STATE_HOME", State.c_str(), 1);
    return RunTool(Args);
  }
  ToolResult Add(const std::string& Loader, const std::string& Label, std::vector<std::string> More = {}) {
    std::vector<std::string> Args = {"boot", "add",      "--disk", Disk,      "--part",
                                     "1",    "--loader", Loader,   "--label", Label};
    Args.insert(Args.end(), More.begin(), More.end());
    return Run(Args);
  }
  // The entries that were there from the start, still byte for byte.
  void ExpectUntouched() {
    UbootVarFile Now;
    Variables(File, &Now);
    bool SawLang = false, SawVendor = false;
    for (const UbootVariable& V : Now.Variables) {
      // Compares whole raw entries, time and padding included, wherever they stand in the file.
      // Their order is not checked here.
      SawLang |= V.Raw == PlatformLang;
      SawVendor |= V.Raw == Vendor;
    }
    EXPECT_TRUE(SawLang && SawVendor);
  }
};

TEST(UbootVarTool, EveryBootCommandWorksOnTheFile) {
  UbootFixture F;
  ToolResult First = F.Add("\\EFI\\TEST\\FIRST.EFI", "First");
  ASSERT_EQ(First.Exit, 0) << First.Err;
  EXPECT_EQ(First.Out, "Boot0000\n");
  ASSERT_EQ(F.Add("\\EFI\\TEST\\SECOND.EFI", "Second", {"--last"}).Exit, 0);
  auto Vars = Variables(F.File);
  EXPECT_EQ(Vars["BootOrder"], "7:00000100");
  ASSERT_TRUE(Vars.count("Boot0000") && Vars.count("Boot0001"));

  ToolResult Listing = F.Run({"boot"});
  EXPECT_EQ(Listing.Exit, 0) << Listing.Err;
  EXPECT_NE(Listing.Out.find("BootOrder: 0000,0001"), std::string::npos) << Listing.Out;
  EXPECT_NE(Listing.Out.find("Boot0001* Second"), std::string::npos) << Listing.Out;
  ToolResult Json = F.Run({"boot", "--json"});
  EXPECT_EQ(Json.Exit, 0);
  EXPECT_NE(Json.Out.find("\"Second\""), std::string::npos);
  ToolResult Var = F.Run({"var", "BootOrder"});
  EXPECT_EQ(Var.Exit, 0) << Var.Err;
  EXPECT_NE(Var.Out.find("0000,0001"), std::string::npos) << Var.Out;
  ToolResult Vendor = F.Run({"var", std::string("VendorState-") + VendorGuid, "--as", "number-list"});
  EXPECT_EQ(Vendor.Exit, 1);  // three bytes are no list of numbers, but the variable is found
  EXPECT_EQ(Vendor.Err.find("No such file"), std::string::npos) << Vendor.Err;

  // find reads the file as the listing does; set edits an entry in place; copy makes a
  // second entry of the same target, which dedupe --entries then deletes.
  ToolResult Found = F.Run({"boot", "find", "--label", "Second"});
  EXPECT_EQ(Found.Exit, 0) << Found.Err;
  // rfind with position 0 tests for a prefix, so Boot0001 must open the output.
  EXPECT_EQ(Found.Out.rfind("Boot0001\t", 0), 0u) << Found.Out;
  ToolResult Set = F.Run({"boot", "set", "0001", "--label", "Renamed"});
  EXPECT_EQ(Set.Exit, 0) << Set.Err;
  Listing = F.Run({"boot"});
  EXPECT_NE(Listing.Out.find("Boot0001* Renamed"), std::string::npos) << Listing.Out;
  ToolResult Copied = F.Run({"boot", "copy", "0000", "--label", "Again", "--last"});
  EXPECT_EQ(Copied.Exit, 0) << Copied.Err;
  Vars = Variables(F.File);
  ASSERT_EQ(Vars["BootOrder"], "7:000001000200");
  // The attributes, the option's attributes and its path list's length.
  EXPECT_EQ(Vars["Boot0002"].substr(0, 14), Vars["Boot0000"].substr(0, 14));
  ToolResult Deduped = F.Run({"boot", "dedupe", "--entries"});
  EXPECT_EQ(Deduped.Exit, 0) << Deduped.Err;
  Vars = Variables(F.File);
  EXPECT_EQ(Vars.count("Boot0002"), 0u);
  EXPECT_EQ(Vars["BootOrder"], "7:00000100");
  F.ExpectUntouched();

  // The steps run in order on one file, each building on the last: --clear needs the BootNext set
  // before it, and the timeout of 5 is the old value the diff reports at the end.
  struct Step {
    std::vector<std::string> Args;
    const char* Variable;
    const char* Expected;  // "attributes:hex", or "" when it must be gone
  } Steps[] = {
      {{"boot", "order", "0001,0000"}, "BootOrder", "7:01000000"},
      {{"boot", "next", "0001"}, "BootNext", "7:0100"},
      {{"boot", "next", "--clear"}, "BootNext", ""},
      {{"boot", "timeout", "5"}, "Timeout", "7:0500"},
      {{"boot", "rm", "0000"}, "Boot0000", ""},
  };
  for (const Step& S : Steps) {
    ToolResult R = F.Run(S.Args);
    EXPECT_EQ(R.Exit, 0) << S.Args[1] << ": " << R.Err;
    auto Now = Variables(F.File);
    if (*S.Expected == 0) {
      // Asks with count, since operator[] would make an empty entry and blur a missing variable
      // with one that holds nothing.
      EXPECT_EQ(Now.count(S.Variable), 0u) << S.Args[1];
    } else {
      EXPECT_EQ(Now[S.Variable], S.Expected) << S.Args[1];
    }
    F.ExpectUntouched();
  }
  // Removing Boot0000 must also take it out of the order, leaving only 0001.
  EXPECT_EQ(Variables(F.File)["BootOrder"], "7:0100");

  // disable and enable flip the active bit, every other byte kept.
  std::string Before = Variables(F.File)["Boot0001"];
  ASSERT_EQ(F.Run({"boot", "disable", "0001"}).Exit, 0);
  std::string Disabled = Variables(F.File)["Boot0001"];
  // The option's attributes are little-endian, so the active bit sits in the first byte after
  // "7:". Everything from character 10 on, past those 4 bytes, must match.
  EXPECT_EQ(Disabled.substr(0, 4), "7:00");
  EXPECT_EQ(Disabled.substr(10), Before.substr(10));
  ASSERT_EQ(F.Run({"boot", "enable", "0001"}).Exit, 0);
  EXPECT_EQ(Variables(F.File)["Boot0001"], Before);

  // restore: the backup of the last change puts Boot0001 back as it was disabled.
  std::string Backup = F.Work.Path() + "/backup-restore";
  // The copy is taken before the change, so it holds the enabled entry, and restoring it must give
  // Before again.
  ASSERT_EQ(F.Run({"boot", "disable", "0001", "--backup", Backup}).Exit, 0);
  std::string Made = OnlyFolder(Backup);
  EXPECT_EQ(ReadAll(Made + "/ubootefi.var").size() % 8, 0u);  // the whole old file
  ToolResult Restored = F.Run({"boot", "restore", Made});
  EXPECT_EQ(Restored.Exit, 0) << Restored.Err;
  EXPECT_EQ(Variables(F.File)["Boot0001"], Before);
  F.ExpectUntouched();

  // backup snapshots the file's boot variables; diff reads the file against one.
  std::string Snapshots = F.Work.Path() + "/snapshots";
  ToolResult Snapshot = F.Run({"boot", "backup", "--backup", Snapshots});
  ASSERT_EQ(Snapshot.Exit, 0) << Snapshot.Err;
  std::string Taken = OnlyFolder(Snapshots);
  ASSERT_EQ(F.Run({"boot", "timeout", "9"}).Exit, 0);
  ToolResult Diff = F.Run({"boot", "diff", Taken});
  EXPECT_EQ(Diff.Exit, 0) << Diff.Err;
  // The whole output is compared, so a difference in any other boot variable would fail here. The
  // snapshot was taken after the restore and holds the timeout of 5.
  EXPECT_EQ(Diff.Out, "changed Timeout\t0005 -> 0009\n");
}

TEST(UbootVarTool, AChangeReplacesTheFileAndKeepsACopyOfTheOld) {
  UbootFixture F;
  std::vector<uint8_t> Old = ReadAll(F.File);
  struct stat Before;
  ASSERT_EQ(stat(F.File.c_str(), &Before), 0);
  std::string Backup = F.Work.Path() + "/backup";
  ToolResult R = F.Add("\\EFI\\TEST\\FIRST.EFI", "First", {"--backup", Backup});
  ASSERT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(ReadAll(OnlyFolder(Backup) + "/ubootefi.var"), Old);
  struct stat After;
  ASSERT_EQ(stat(F.File.c_str(), &After), 0);
  // The old file still exists while its replacement is being written, so the two can't share an
  // inode number. An equal number would mean the file was rewritten in place.
  EXPECT_NE(After.st_ino, Before.st_ino);  // a new file renamed over the old one
  // A newly created file would get default permissions, so the old mode has to be carried over.
  // The mask leaves out the file type bits.
  EXPECT_EQ(After.st_mode & 0777, Before.st_mode & 0777);
  F.ExpectUntouched();
  // No temporary file is left beside it.
  DIR* Folder = opendir(F.Work.Path().c_str());
  ASSERT_NE(Folder, nullptr);
  while (struct dirent* Entry = readdir(Folder)) {
    EXPECT_FALSE(IsTemporaryName(Entry->d_name)) << Entry->d_name;
  }
  closedir(Folder);
}

TEST(UbootVarTool, WhatChangesNothingLeavesTheFileAsItWas) {
  UbootFixture F;
  std::vector<uint8_t> Old = ReadAll(F.File);
  // Exit 1 is for a request the variables can't meet, and 2 for arguments that don't go together
  // with --uboot-var or can't name a variable. The dry run succeeds, yet must leave the bytes
  // alone too.
  struct Case {
    std::vector<std::string> Args;
    int Exit;
  } Cases[] = {
      {{"boot", "rm", "0007"}, 1},                 // no such entry
      {{"boot", "next", "0007"}, 1},               // no entry to boot
      {{"boot", "timeout", "5", "--dry-run"}, 0},  // dry run
      {{"boot", "order", "0007", "--efivars", "/tmp"}, 2},
      {{"boot", "some-file"}, 2},
      {{"var", "dir/file"}, 2},
  };
  for (const Case& C : Cases) {
    ToolResult R = F.Run(C.Args);
    EXPECT_EQ(R.Exit, C.Exit) << C.Args[1] << ": " << R.Err;
    EXPECT_EQ(ReadAll(F.File), Old) << C.Args[1];
  }
  ToolResult Dry = F.Run({"boot", "timeout", "5", "--dry-run"});
  EXPECT_NE(Dry.Out.find("write Timeout-"), std::string::npos) << Dry.Out;
}

TEST(UbootVarTool, ADamagedFileIsRefusedAndKept) {
  UbootFixture F;
  std::vector<uint8_t> Bad = ReadAll(F.File);
  // Byte 40 is 16 bytes into the first entry, the start of PlatformLang's GUID. The entry still
  // parses, so nothing but the CRC32 gives the damage away.
  Bad[40] ^= 0xFF;
  F.Work.Write("ubootefi.var", Bad);
  // A listing, a single read and a write: each must refuse the file, even when it asks for a
  // variable whose data is intact.
  for (std::vector<std::string> Args :
       {std::vector<std::string>{"boot"}, {"var", "PlatformLang", "--as", "number"}, {"boot", "timeout", "3"}}) {
    ToolResult R = F.Run(Args);
    EXPECT_EQ(R.Exit, 1) << Args[0];
    EXPECT_NE(R.Err.find("ubootefi.var: CRC32 0x"), std::string::npos) << R.Err;
    EXPECT_EQ(ReadAll(F.File), Bad);
  }
}

TEST(UbootVarTool, ALinkIsReadButNeverReplaced) {
  UbootFixture F;
  std::vector<uint8_t> Old = ReadAll(F.File);
  std::string Target = F.File;
  // Old was read through the real path first; from here the tool sees only the link.
  F.File = F.Work.Link("link.var", Target);
  EXPECT_EQ(F.Run({"boot"}).Exit, 0);
  ToolResult R = F.Run({"boot", "timeout", "3"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("link.var: a symbolic link"), std::string::npos) << R.Err;
  EXPECT_EQ(ReadAll(Target), Old);
  struct stat Info;
  // lstat looks at the link itself, where stat would follow it. A rename over the link would have
  // left a regular file in its place.
  ASSERT_EQ(lstat(F.File.c_str(), &Info), 0);
  EXPECT_TRUE(S_ISLNK(Info.st_mode));
}

TEST(UbootVarTool, AMissingFileIsMadeByAWriteAndRefusedByAListing) {
  UbootFixture F;
  std::string Fresh = F.Work.Path() + "/fresh.var";
  F.File = Fresh;
  // The listing has to run before the add, which creates the file.
  EXPECT_EQ(F.Run({"boot"}).Exit, 1);
  ToolResult R = F.Add("\\EFI\\BOOT\\BOOTAA64.EFI", "Linux");
  ASSERT_EQ(R.Exit, 0) << R.Err;
  auto Vars = Variables(Fresh);
  EXPECT_EQ(Vars["BootOrder"], "7:0000");
  // Just BootOrder and the Boot0000 it names; the new file gains nothing else.
  EXPECT_EQ(Vars.size(), 2u);
}

TEST(UbootVarTool, VarsListsAndRemovesKeepingTheRestByteForByte) {
  UbootFixture F;
  // Stands between entries that must stay, and has a time and odd padding of its own.
  const std::vector<uint8_t> Doomed = Entry(u"Doomed", VendorGuid, 7, {1, 2, 3, 4, 5}, 42, 0x5A);
  // A name no efivarfs file can have: kept, and said to be unlisted.
  const std::vector<uint8_t> Odd = Entry(u"Odd/Name", VendorGuid, 7, {9}, 7, 0xC3);
  F.Work.Write("ubootefi.var", Sealed(Join({PlatformLang, Doomed, F.Vendor, Odd})));
  std::vector<uint8_t> Old = ReadAll(F.File);

  ToolResult List = F.Run({"vars"});
  EXPECT_EQ(List.Exit, 0) << List.Err;
  // The tab makes the match cover the end of the name, not just a part of a longer one.
  for (const char* Name : {"PlatformLang\t", "Doomed\t", "VendorState\t"}) {
    EXPECT_NE(List.Out.find(Name), std::string::npos) << Name << "\n" << List.Out;
  }
  EXPECT_EQ(List.Out.find("Odd"), std::string::npos) << List.Out;
  // The note goes to the error stream, so the listing itself holds nothing but variables.
  EXPECT_NE(List.Err.find("note: 1 of " + F.File + "'s variables have a name no efivarfs file name can hold"),
            std::string::npos)
      << List.Err;

  // The dry run finds its variable and succeeds, a missing one gives 1, and a name with a slash is
  // turned down as an argument with 2, although the file does hold such a variable.
  struct Case {
    std::vector<std::string> Args;
    int Exit;
  } Unchanged[] = {
      {{"vars", "rm", "Doomed", "--dry-run"}, 0},
      {{"vars", "rm", "Missing"}, 1},
      {{"vars", "rm", "Odd/Name"}, 2},
  };
  for (const Case& C : Unchanged) {
    ToolResult R = F.Run(C.Args);
    EXPECT_EQ(R.Exit, C.Exit) << C.Args[2] << ": " << R.Err;
    EXPECT_EQ(ReadAll(F.File), Old) << C.Args[2];
  }

  ToolResult Rm = F.Run({"vars", "rm", "Doomed"});
  ASSERT_EQ(Rm.Exit, 0) << Rm.Err;
  // Sealed works out the length and CRC32 for the three entries left, so this also checks that the
  // tool brought the header up to date: from 264 bytes down to 208.
  EXPECT_EQ(ReadAll(F.File), Sealed(Join({PlatformLang, F.Vendor, Odd})));  // the rest as it was, in its order
}

}  // namespace
