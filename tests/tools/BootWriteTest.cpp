// The commands that change boot variables, run as `devpath boot ...` on folders and
// disk images built here and read back through `devpath boot`: add, rm, order, next,
// timeout, enable and disable, --dry-run, the backups and restore, and a write cut
// off half-way.
#include "tools/boot/BootWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/boot/BootEntries.h"
#include "tools/boot/Partitions.h"
#include "tools/reader/ToolText.h"

namespace {

// A macro and not a constant, so that the preprocessor can join it to the string literals around
// it in FirstPath and in the JSON check. In the byte form below the first three fields are
// reversed (C6BB6C8E becomes 8E 6C BB C6) while the last eight bytes keep the order of the text,
// so the two must be changed together.
#define PARTITION_GUID "C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10"
// The GUID above as a GPT entry stores it.
const uint8_t PartitionGuidBytes[16] = {0x8E, 0x6C, 0xBB, 0xC6, 0x5F, 0x1A, 0x63, 0x4E,
                                        0x9F, 0x5A, 0x8E, 0x1C, 0x2A, 0x1B, 0x7D, 0x10};
// The device path the tool should print for partition 1 of the GPT images: number, type, GUID,
// then start and size in sectors. The size is 0x10000 because the last LBA is inclusive: 0x107FF -
// 0x800 + 1.
const char FirstPath[] = "HD(1,GPT," PARTITION_GUID ",0x800,0x10000)/\\EFI\\TEST\\FIRST.EFI";

// Stores the low Bytes bytes of Value at offset At, lowest first: 0x800 in 4 bytes becomes 00 08
// 00 00. It overwrites in place and never grows the vector, so At + Bytes must lie within Out.
// Value is 64 bits wide, which keeps the shift by 56 for an eighth byte defined.
void Put(std::vector<uint8_t>* Out, size_t At, uint64_t Value, size_t Bytes) {
  for (size_t I = 0; I < Bytes; I++) {
    (*Out)[At + I] = (uint8_t)(Value >> (8 * I));
  }
}

// A sparse disk image of Sectors sectors: the first Head bytes, then Tail at its end.
void WriteImage(const std::string& Path, uint64_t Bytes, const std::vector<uint8_t>& Head,
                const std::vector<uint8_t>& Tail) {
  // The ASSERT macros need a function that returns void, and on failure they leave this helper but
  // not the test that called it.
  int Descriptor = open(Path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  ASSERT_GE(Descriptor, 0);
  // Extending the empty file by its length leaves a hole that reads as zeros, so the image takes
  // little room on disk however large it is.
  ASSERT_EQ(ftruncate(Descriptor, (off_t)Bytes), 0);
  ASSERT_EQ(pwrite(Descriptor, Head.data(), Head.size(), 0), (ssize_t)Head.size());
  ASSERT_EQ(pwrite(Descriptor, Tail.data(), Tail.size(), (off_t)(Bytes - Tail.size())), (ssize_t)Tail.size());
  close(Descriptor);
}

// A GPT disk whose partition 1 is an ESP at LBA 0x800 of 0x10000 sectors, as the
// firmware scenario lays it out: protective MBR, both headers and both entry arrays.
void WriteGptImage(const std::string& Path, uint32_t SectorSize) {
  // The partition ends at LBA 0x107FF; the 2048 sectors after it leave room for the backup entry
  // array and the backup header.
  const uint64_t Sectors = 0x10800 + 2048;
  const uint32_t Entries = 128;
  const uint32_t EntrySize = 128;
  // Rounded up to whole sectors: 128 entries of 128 bytes are 16384 bytes, so 32 sectors of 512
  // bytes or 4 of 4096.
  const uint64_t ArraySectors = (Entries * EntrySize + SectorSize - 1) / SectorSize;
  std::vector<uint8_t> Array(ArraySectors * SectorSize);
  // The EFI system partition's type, then the unique GUID, first and last LBA.
  const uint8_t EspType[16] = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                               0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
  // Only the first entry is filled. The other 127 stay zero, which in a GPT marks them as unused.
  std::copy(std::begin(EspType), std::end(EspType), Array.begin());
  std::copy(std::begin(PartitionGuidBytes), std::end(PartitionGuidBytes), Array.begin() + 16);
  Put(&Array, 32, 0x800, 8);
  // The last LBA is inclusive, so this makes a partition of 0x10000 sectors.
  Put(&Array, 40, 0x107FF, 8);
  // Builds the primary or the backup header. The two differ in their own LBA, the LBA of the other
  // one and where their entry array starts, and so in their checksum; the array checksum is the
  // same because both arrays are the same bytes.
  auto Header = [&](uint64_t Lba, uint64_t Other, uint64_t ArrayLba) {
    std::vector<uint8_t> Sector(SectorSize);
    std::copy_n("EFI PART", 8, Sector.begin());
    Put(&Sector, 8, 0x00010000, 4);
    Put(&Sector, 12, 92, 4);
    Put(&Sector, 24, Lba, 8);
    Put(&Sector, 32, Other, 8);
    // First and last usable LBA. With 512-byte sectors the disk has 69632 sectors, so these are
    // 34, just after the primary array, and 69598, just before the backup array at 69599.
    Put(&Sector, 40, 2 + ArraySectors, 8);
    Put(&Sector, 48, Sectors - 2 - ArraySectors, 8);
    // The disk's own GUID, any recognisable bytes; the device path holds the partition's GUID and
    // not this one.
    for (int I = 0; I < 16; I++) {
      Sector[56 + I] = (uint8_t)(0xA0 + I);
    }
    Put(&Sector, 72, ArrayLba, 8);
    Put(&Sector, 80, Entries, 4);
    Put(&Sector, 84, EntrySize, 4);
    Put(&Sector, 88, Crc32(Array.data(), Array.size()), 4);
    // The header checksum has to come last: it covers the 92 bytes of the header, the array
    // checksum included, and is taken while its own four bytes at offset 16 are still zero.
    Put(&Sector, 16, Crc32(Sector.data(), 92), 4);
    return Sector;
  };
  // Sector 0 is a whole sector of the disk's size, but the MBR fields keep their offsets in its
  // first 512 bytes, on a 4096-byte disk too.
  std::vector<uint8_t> Head(SectorSize);
  // Partition type 0xEE marks the MBR as protective. Its one record starts at LBA 1 and claims the
  // largest size the 32-bit field holds.
  Head[446 + 4] = 0xEE;
  Put(&Head, 446 + 8, 1, 4);
  Put(&Head, 446 + 12, 0xFFFFFFFF, 4);
  Head[510] = 0x55;
  Head[511] = 0xAA;
  std::vector<uint8_t> Primary = Header(1, Sectors - 1, 2);
  Head.insert(Head.end(), Primary.begin(), Primary.end());
  Head.insert(Head.end(), Array.begin(), Array.end());
  // At the end of the disk the order is turned round: the array comes first and the header takes
  // the very last sector, where a reader looks for it when the primary is bad.
  std::vector<uint8_t> Tail = Array;
  std::vector<uint8_t> Backup = Header(Sectors - 1, 1, Sectors - 1 - ArraySectors);
  Tail.insert(Tail.end(), Backup.begin(), Backup.end());
  // Sectors is 64 bits wide, so the product is too: 69632 * 4096 is 285212672 bytes for the
  // 4096-byte image.
  WriteImage(Path, Sectors * SectorSize, Head, Tail);
}

// An MBR disk, signature 0x12345678, partition 1 of type 0xEF at 0x800 of 0x1000 sectors.
void WriteMbrImage(const std::string& Path) {
  std::vector<uint8_t> Head(512);
  // The disk signature sits at offset 440, just before the partition records at 446. The device
  // path shows it as 0x12345678 in place of a partition GUID.
  Put(&Head, 440, 0x12345678, 4);
  Head[446 + 4] = 0xEF;
  Put(&Head, 446 + 8, 0x800, 4);
  Put(&Head, 446 + 12, 0x1000, 4);
  Head[510] = 0x55;
  Head[511] = 0xAA;
  // The disk ends with its partition: 0x1800 sectors of 512 bytes, 3 MiB. The tail is one sector
  // of zeros, so there is no GPT header at the end either.
  WriteImage(Path, (0x800 + 0x1000) * 512, Head, std::vector<uint8_t>(512));
}

// The name of a variable's file as efivarfs has it: the variable's name, a dash and the vendor
// GUID.
std::string FileName(const std::string& Variable) { return Variable + "-" + GlobalVariableGuidText; }

// The file of a variable that holds 16-bit numbers, as BootOrder, BootNext and Timeout do: four
// bytes of variable attributes, then each value low byte first. Le({1, 0}) is 07 00 00 00 01 00 00
// 00. The default 7 is non-volatile, boot service and run time access.
std::vector<uint8_t> Le(std::initializer_list<uint16_t> Values, uint32_t Attributes = 7) {
  std::vector<uint8_t> Out(4);
  Put(&Out, 0, Attributes, 4);
  for (uint16_t V : Values) {
    Out.push_back((uint8_t)V);
    Out.push_back((uint8_t)(V >> 8));
  }
  return Out;
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> Snapshot(const std::string& Folder) {
  // With the error code overload a folder that does not exist gives an empty map and no exception,
  // so a test can also use this to show that no backup folder was filled.
  std::map<std::string, std::string> Files;
  std::error_code Code;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder, Code)) {
    std::ifstream In(Entry.path(), std::ios::binary);
    std::stringstream Bytes;
    Bytes << In.rdbuf();
    // A folder is entered under a marker text, so one that takes the place of a variable shows up
    // in a comparison. A symbolic link is followed, and what is kept is the content of its target.
    Files[Entry.path().filename().string()] = Entry.is_directory() ? "(folder)" : Bytes.str();
  }
  return Files;
}

// Brings expected bytes into the string form Snapshot uses. Built from iterators, the string keeps
// the zero bytes that a C string would end at.
std::string Bytes(const std::vector<uint8_t>& Data) { return std::string(Data.begin(), Data.end()); }

// An environment variable set (or, with nullptr, unset) for the tool runs of a scope.
class ScopedEnvironment {
 public:
  // The old value is copied before the change because the pointer getenv returns may no longer be
  // good after setenv or unsetenv.
  ScopedEnvironment(const char* Name, const char* Value) : Name(Name) {
    const char* Old = std::getenv(Name);
    // Kept apart from the value, so that a variable that was set but empty is put back as empty
    // and not unset.
    Had = Old != nullptr;
    Saved = Had ? Old : "";
    Value == nullptr ? unsetenv(Name) : setenv(Name, Value, 1);
  }
  ~ScopedEnvironment() { Had ? setenv(Name, Saved.c_str(), 1) : unsetenv(Name); }

 private:
  // The pointer is kept, not the text, so the name must outlive the object; the tests pass string
  // literals.
  const char* Name;
  bool Had = false;
  std::string Saved;
};

// A folder of variables with its disk images and a place for backups.
class BootWrite : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    Vars = Work.Path() + "/efivars";
    // Named here but not created. The tests rely on this to see whether a run made a backup at
    // all.
    Backups = Work.Path() + "/backups";
    Gpt = Work.Path() + "/gpt.img";
    ASSERT_EQ(mkdir(Vars.c_str(), 0755), 0);
    WriteGptImage(Gpt, 512);
  }
  // devpath boot WORDS... --efivars Vars [--backup Backups/N], N counting the runs
  ToolResult Boot(std::vector<std::string> Args, bool Backup = true) {
    // Args is a copy, so the caller's list stays as it was and a table of cases can be reused.
    Args.insert(Args.begin(), "boot");
    Args.push_back("--efivars");
    Args.push_back(Vars);
    if (Backup) {
      Args.push_back("--backup");
      // Counted up before use: the first run with a backup is number 1, and that number is what
      // BackupFolder takes. A run the tool refuses counts as well; one with Backup false does not.
      Args.push_back(BackupRoot(++Runs));
    }
    return RunTool(Args);
  }
  std::string BackupRoot(int Run) const { return Backups + "/" + std::to_string(Run); }
  // The folder a run made for its backup inside the one it was given.
  std::string BackupFolder(int Run) const { return MadeIn(BackupRoot(Run)); }
  // Finds the folder by looking, since its name is chosen by the tool during the run. None or more
  // than one is a test failure, but not a fatal one: the function returns a value, so it hands
  // back a path that tells the story in later messages.
  static std::string MadeIn(const std::string& Root) {
    std::vector<std::string> Made;
    if (std::filesystem::is_directory(Root)) {
      for (const auto& Entry : std::filesystem::directory_iterator(Root)) {
        Made.push_back(Entry.path().string());
      }
    }
    EXPECT_EQ(Made.size(), 1u) << Root;
    return Made.size() == 1 ? Made[0] : Root + "/(no one folder)";
  }
  ToolResult Add(const std::string& Label, std::vector<std::string> More = {}) {
    std::vector<std::string> Args = {"add",     "--disk", Gpt, "--part", "1", "--loader", "\\EFI\\TEST\\FIRST.EFI",
                                     "--label", Label};
    // The extra options go after the fixed ones and before the --efivars and --backup that Boot
    // appends.
    Args.insert(Args.end(), More.begin(), More.end());
    return Boot(Args);
  }
  // Goes straight to RunTool, without a command word and without a backup, so reading the state
  // back does not move the run counter.
  std::string Listing() { return RunTool({"boot", "--efivars", Vars}).Out; }
  // A variable without a file gives an empty string, the same as an empty file. Where a test must
  // know that the file is gone, it counts the name in Snapshot instead.
  std::string Variable(const std::string& Name) { return Snapshot(Vars)[FileName(Name)]; }
  // Writes the file directly, not through the tool. File must start with the four bytes of
  // variable attributes, as Le and FirstEntryFile make them.
  void Set(const std::string& Name, const std::vector<uint8_t>& File) {
    std::ofstream Out(Vars + "/" + FileName(Name), std::ios::binary);
    Out.write((const char*)File.data(), (std::streamsize)File.size());
  }

  TempDir Work;
  std::string Vars;
  std::string Backups;
  std::string Gpt;
  int Runs = 0;
};

// The whole file of the entry add writes, field by field.
std::vector<uint8_t> FirstEntryFile(uint32_t Attributes, const std::vector<uint8_t>& Optional) {
  // The lengths depend on each other. The file node is 44 bytes: a header of 4 and 20 UTF-16
  // units, 19 characters and the closing zero. Without optional data the file has 4 + 4 + 2 + 12 +
  // 90 = 112 bytes, a number the dry run test expects, so a longer path or label changes both.
  std::vector<uint8_t> File = HexBytes(
      "07000000"                  // variable attributes: non-volatile, boot service, run time
      "00000000"                  // load option attributes, set below
      "5A00"                      // FilePathListLength: 42 + 44 + 4
      "460069007200730074000000"  // "First"
      "04012A00 01000000 0008000000000000 0000010000000000"
      "8E6CBBC65F1A634E9F5A8E1C2A1B7D10 02 02"                                                      // HD(1,GPT,...)
      "04042C00 5C004500460049005C0054004500530054005C00460049005200530054002E00450046004900 0000"  // file
      "7FFF0400");
  // Offset 4 is the load option's own attribute word; the word at offset 0 belongs to the variable
  // and stays 7.
  Put(&File, 4, Attributes, 4);
  // Optional data has no length field. It is whatever follows the path list, so it can simply be
  // appended.
  File.insert(File.end(), Optional.begin(), Optional.end());
  return File;
}

TEST_F(BootWrite, AddWritesTheEntryAndPutsItFirst) {
  ToolResult Result = Add("First");
  ASSERT_EQ(Result.Exit, 0) << Result.Err;
  // Standard output carries the name of the new entry alone, so a script can take it as it is; the
  // messages go to standard error.
  EXPECT_EQ(Result.Out, "Boot0000\n");
  EXPECT_EQ(Result.ErrLines(),
            (std::vector<std::string>{"devpath: backup of the variables before the change: " + BackupFolder(1),
                                      "devpath: wrote Boot0000, wrote BootOrder"}));
  EXPECT_EQ(Variable("Boot0000"), Bytes(FirstEntryFile(1, {})));
  EXPECT_EQ(Variable("BootOrder"), Bytes(Le({0})));
  EXPECT_EQ(Listing(), std::string("BootOrder: 0000\nBoot0000* First\tactive, category boot\t") + FirstPath + "\n");

  // The next one first, one with --last at the end; their options as given.
  ASSERT_EQ(Add("Second", {"--data-text", "root=/dev/sda2 quiet"}).Exit, 0);
  ToolResult Last = Add("Third", {"--last", "--inactive", "--data-hex", "DEADBEEF"});
  ASSERT_EQ(Last.Exit, 0) << Last.Err;
  EXPECT_EQ(Last.Out, "Boot0002\n");
  // Second was put in front of 0000 and Third, with --last, behind it, which gives 0001,0000,0002.
  // The entries themselves are listed by number and not in boot order, and the star is missing
  // from the inactive one.
  EXPECT_EQ(Listing(), std::string("BootOrder: 0001,0000,0002\n") + "Boot0000* First\tactive, category boot\t" +
                           FirstPath + "\nBoot0001* Second\tactive, category boot\t" + FirstPath +
                           "\ttext (command line?): root=/dev/sda2 quiet\nBoot0002  Third\tcategory boot\t" +
                           FirstPath + "\thex: DEADBEEF\n");
  ToolResult Json = RunTool({"boot", "--json", "--efivars", Vars});
  EXPECT_EQ(Json.Exit, 0);
  // JSON escapes each backslash, so the path holds two before EFI. FirstPath has one and cannot be
  // used for this search.
  EXPECT_NE(Json.Out.find(std::string("\"devicePath\": \"") + "HD(1,GPT," PARTITION_GUID ",0x800,0x10000)/\\\\EFI"),
            std::string::npos)
      << Json.Out;
  EXPECT_NE(Json.Out.find("\"bootOrder\": [\"0001\", \"0000\", \"0002\"]"), std::string::npos) << Json.Out;
  EXPECT_NE(Json.Out.find("\"optionalDataHex\": \"DEADBEEF\""), std::string::npos) << Json.Out;
}

TEST_F(BootWrite, AddReadsEachKindOfDisk) {
  std::string Mbr = Work.Path() + "/mbr.img";
  WriteMbrImage(Mbr);
  std::string Large = Work.Path() + "/4k.img";
  WriteGptImage(Large, 4096);
  // The 4096-byte disk gives the same path as the 512-byte one, since start and size count sectors
  // and not bytes.
  const struct {
    std::vector<std::string> Disk;
    const char* Path;
  } Cases[] = {
      {{"--disk", Gpt, "--part", "1"}, FirstPath},
      {{"--disk", Mbr, "--part", "1"}, "HD(1,MBR,0x12345678,0x800,0x1000)/\\EFI\\TEST\\FIRST.EFI"},
      {{"--disk", Large, "--part", "1", "--sector-size", "4096"}, FirstPath},
  };
  // A bad primary header: the backup is read, and the tool says so.
  std::string Damaged = Work.Path() + "/damaged.img";
  WriteGptImage(Damaged, 512);
  {
    std::fstream Disk(Damaged, std::ios::in | std::ios::out | std::ios::binary);
    // Byte 528 is the lowest byte of the checksum in the primary header. The other fields and the
    // entry array stay right, so the checksum is the one thing that makes the header bad.
    Disk.seekp(512 + 16);
    Disk.put('\x5A');
  }
  ToolResult Backup = Boot(
      {"add", "--disk", Damaged, "--part", "1", "--loader", "\\EFI\\TEST\\FIRST.EFI", "--label", "X", "--dry-run"});
  EXPECT_EQ(Backup.Exit, 0) << Backup.Err;
  // rfind with position 0 can match at the start alone, so this asks whether the line begins with
  // the text. The reason after the colon is left open.
  EXPECT_EQ(Backup.ErrLines()[0].rfind("devpath: note: the primary GPT header at LBA 1 is bad: ", 0), 0u) << Backup.Err;
  EXPECT_NE(Backup.Out.find(FirstPath), std::string::npos) << Backup.Out;
  for (const auto& Case : Cases) {
    std::vector<std::string> Args = {"add", "--loader", "\\EFI\\TEST\\FIRST.EFI", "--label", "X", "--dry-run"};
    Args.insert(Args.end(), Case.Disk.begin(), Case.Disk.end());
    ToolResult Result = Boot(Args, false);
    EXPECT_EQ(Result.Exit, 0) << Result.Err;
    // It is Boot0000 in every round because a dry run leaves the folder empty and the number free.
    EXPECT_NE(Result.Out.find(std::string("Boot0000* X\tactive, category boot\t") + Case.Path + "\n"),
              std::string::npos)
        << Result.Out;
  }
  EXPECT_TRUE(Snapshot(Vars).empty());
}

// A number BootOrder or BootNext still names is not free: the new entry would take
// the old one's place there.
TEST_F(BootWrite, AddTakesTheLowestFreeNumber) {
  // 0 has an entry, 1 is named by BootOrder alone, 2 by BootNext alone, and 4 has an entry. The
  // lowest number left is 3, the gap before 4.
  Set("Boot0000", FirstEntryFile(1, {}));
  Set("BootOrder", Le({0x1, 0x0}));
  Set("BootNext", Le({0x2}));
  Set("Boot0004", FirstEntryFile(1, {}));
  ToolResult Result = Add("New", {"--last"});
  ASSERT_EQ(Result.Exit, 0) << Result.Err;
  EXPECT_EQ(Result.Out, "Boot0003\n");
  EXPECT_EQ(Variable("BootOrder"), Bytes(Le({0x1, 0x0, 0x3})));
}

TEST_F(BootWrite, AddRefusesBadInputAndWritesNothing) {
  // Exit code 2 is a usage error and ends with the pointer to the help; 1 means that the words
  // were fine but the disk does not have what they ask for. An empty Err leaves the wording to the
  // partition reader.
  const struct {
    std::vector<std::string> Args;  // after add --disk GPT
    int Exit;
    std::string Err;
  } Cases[] = {
      {{"--part", "1", "--loader", "EFI\\x.efi", "--label", "X"},
       2,
       "devpath: --loader: the path on the partition starts with '\\', as in \\EFI\\debian\\grubx64.efi\nRun 'devpath "
       "boot --help' for usage.\n"},
      {{"--part", "1", "--loader", "\\EFI/x.efi", "--label", "X"},
       2,
       "devpath: --loader: '/' is not a separator on the partition: write '\\' (quote the path for the shell)\nRun "
       "'devpath boot --help' for usage.\n"},
      {{"--part", "1", "--loader", "\\EFI\\\\x.efi", "--label", "X"},
       2,
       "devpath: --loader: \\EFI\\\\x.efi: every component is a name, not empty, \".\" or \"..\"\nRun 'devpath boot "
       "--help' for usage.\n"},
      {{"--part", "1", "--loader", "\\EFI\\..\\x.efi", "--label", "X"},
       2,
       "devpath: --loader: \\EFI\\..\\x.efi: every component is a name, not empty, \".\" or \"..\"\nRun 'devpath boot "
       "--help' for usage.\n"},
      {{"--part", "1", "--loader", "\\EFI\\", "--label", "X"},
       2,
       "devpath: --loader: \\EFI\\: every component is a name, not empty, \".\" or \"..\"\nRun 'devpath boot --help' "
       "for usage.\n"},
      {{"--part", "1", "--loader", "\\EFI\\x?.efi", "--label", "X"},
       2,
       "devpath: --loader: \\EFI\\x?.efi: a character no FAT file name holds\nRun 'devpath boot --help' for usage.\n"},
      {{"--part", "1", "--loader", "\\x.efi", "--label", ""},
       2,
       "devpath: --label: the entry needs a name for the boot menu\nRun 'devpath boot --help' for usage.\n"},
      {{"--part", "1", "--loader", "\\x.efi", "--label", "a\xFF"},
       2,
       "devpath: --label: byte 1 is not valid UTF-8\nRun 'devpath boot --help' for usage.\n"},
      {{"--part", "1", "--loader", "\\x.efi", "--label", "a\nb"},
       2,
       "devpath: --label: a\\nb: control characters do not belong in a boot menu\nRun 'devpath boot --help' for "
       "usage.\n"},
      {{"--part", "1", "--loader", "\\x.efi", "--label", "X", "--data-hex", "ABC"},
       2,
       "devpath: --data-hex: odd number of hex digits (3): each byte takes two\nRun 'devpath boot --help' for "
       "usage.\n"},
      {{"--part", "2", "--loader", "\\x.efi", "--label", "X"}, 1, ""},
      {{"--part", "/dev/nosuchp1", "--loader", "\\x.efi", "--label", "X"},
       2,
       "devpath: boot add: give --disk DISK --part N, or --part DEVICE alone\nRun 'devpath boot --help' for usage.\n"},
      {{"--part", "x", "--loader", "\\x.efi", "--label", "X"},
       2,
       "devpath: --part: a partition number from 1, or a partition device such as /dev/nvme0n1p1\n"
       "Run 'devpath boot --help' for usage.\n"},
      {{"--part", "1", "--loader", "\\x.efi", "--label", "X", "--sector-size", "1000"},
       2,
       "devpath: --sector-size: a power of two from 512 to 65536\nRun 'devpath boot --help' for usage.\n"},
      {{"--part", "1", "--label", "X"},
       2,
       "devpath: boot add: missing --loader PATH\nRun 'devpath boot --help' for usage.\n"},
      {{"--part", "1", "--loader", "\\x", "--label", "X", "--data-text", "a", "--data-hex", "00"},
       2,
       "devpath: boot add: give --data-text or --data-hex, not both\nRun 'devpath boot --help' for usage.\n"},
      {{"--part", "1", "--loader", "\\x", "--label", "X", "--force"},
       2,
       "devpath: --force does not go with boot add\nRun 'devpath boot --help' for usage.\n"},
  };
  for (const auto& Case : Cases) {
    std::vector<std::string> Args = {"add", "--disk", Gpt};
    Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
    ToolResult Result = Boot(Args);
    // The fourth word names the case in a failure message. It is the loader in every row but the
    // one that leaves the loader out, so a new row needs at least four words.
    EXPECT_EQ(Result.Exit, Case.Exit) << Case.Args[3];
    if (!Case.Err.empty()) {
      EXPECT_EQ(Result.Err, Case.Err) << Case.Args[3];
    } else {
      // The partition reader's own message, one line naming the disk.
      ASSERT_EQ(Result.ErrLines().size(), 1u) << Result.Err;
      EXPECT_EQ(Result.ErrLines()[0].rfind("devpath: " + Gpt, 0), 0u) << Result.Err;
    }
    EXPECT_EQ(Result.Out, "");
  }
  // A partition device is looked up in /sys/class/block.
  ToolResult Device = Boot({"add", "--part", "/dev/nosuchp1", "--loader", "\\x.efi", "--label", "X"});
  EXPECT_EQ(Device.Exit, 1);
  EXPECT_EQ(Device.Err, "devpath: /dev/nosuchp1: no block device nosuchp1 in /sys/class/block\n");
  EXPECT_TRUE(Snapshot(Vars).empty());
  // Every run above was given a --backup folder, so this also shows that a refused add makes no
  // backup.
  EXPECT_TRUE(Snapshot(Backups).empty());
}

// A machine's folder: three entries, an order, a BootNext and a Timeout.
class BootWriteFolder : public BootWrite {
 protected:
  void SetUp() override {
    BootWrite::SetUp();
    // Boot0002 is left out on purpose: it is the number the next add takes, and the tests below
    // count on it.
    Set("Boot0000", FirstEntryFile(1, {}));
    // The two bytes of optional data make this file 114 bytes long, against 112 for Boot0000,
    // which the dry run test checks.
    Set("Boot0001", FirstEntryFile(1, {0x41, 0x00}));
    // Attributes with bits beyond the active one, and a variable attribute word of its own.
    std::vector<uint8_t> Odd = FirstEntryFile(0x10B, {0xFF, 0x00, 0x01});
    // The variable's attributes become 0x27 in place of 7, so a command that wrote a fixed word
    // back would be noticed.
    Put(&Odd, 0, 0x27, 4);
    Set("Boot0003", Odd);
    Set("BootOrder", Le({0x1, 0x0, 0x3}));
    Set("BootNext", Le({0x1}));
    Set("Timeout", Le({5}));
    // Taken last, when every variable is in place. Tests compare against it to show that nothing
    // changed or that a restore was complete.
    Before = Snapshot(Vars);
  }
  std::map<std::string, std::string> Before;
};

TEST_F(BootWriteFolder, RemoveTakesTheEntryOutOfTheOrderAndBootNextFirst) {
  ToolResult Result = Boot({"rm", "0001"});
  ASSERT_EQ(Result.Exit, 0) << Result.Err;
  // The references go first and the entry last, so a run that stops in between does not leave
  // BootOrder or BootNext naming an entry that is gone.
  EXPECT_EQ(Result.ErrLines().back(), "devpath: wrote BootOrder, deleted BootNext, deleted Boot0001");
  EXPECT_EQ(Variable("BootOrder"), Bytes(Le({0x0, 0x3})));
  EXPECT_EQ(Snapshot(Vars).count(FileName("BootNext")), 0u);
  EXPECT_EQ(Snapshot(Vars).count(FileName("Boot0001")), 0u);
  // The last one in the order takes the order with it.
  ASSERT_EQ(Boot({"rm", "Boot0000"}).Exit, 0);
  // After 0001 and 0000 the order holds 3 alone. Removing it would leave an empty list, so
  // BootOrder is deleted and the listing shows the timeout only. The three calls also cover the
  // spellings 0001, Boot0000 and 3.
  ASSERT_EQ(Boot({"rm", "3"}).Exit, 0);
  EXPECT_EQ(Listing(), "Timeout: 5 seconds\n");
  ToolResult Missing = Boot({"rm", "0007"});
  EXPECT_EQ(Missing.Exit, 1);
  EXPECT_EQ(Missing.Err, "devpath: Boot0007: no such entry, and neither BootOrder nor BootNext names it\n");
  // A number the order names without its entry is taken out of the order.
  Set("BootOrder", Le({0x9}));
  ToolResult Dangling = Boot({"rm", "9"});
  EXPECT_EQ(Dangling.Exit, 0) << Dangling.Err;
  EXPECT_EQ(Dangling.ErrLines()[0], "devpath: note: Boot0009 does not exist; only what names it is removed");
  // 9 was the only number in the order, so here too the variable is gone and not left empty.
  EXPECT_EQ(Listing(), "Timeout: 5 seconds\n");
}

// One command line and what it should do. For a usage error Err is the first line instead, since
// the last one is the pointer to the help.
struct CommandCase {
  std::vector<std::string> Args;
  int Exit;
  std::string Err;  // its last line
  // Text the listing must contain after a success. Empty after a success means that BootNext must
  // be gone; for a refused command it is not looked at.
  std::string Order;
};

TEST_F(BootWriteFolder, OrderNextAndTimeout) {
  // --force lifts the check that the entries exist and nothing else: 7,1 is then written, while
  // 1,1 is refused with it as without it.
  const CommandCase Cases[] = {
      {{"order", "3,0,1"}, 0, "devpath: wrote BootOrder", "BootOrder: 0003,0000,0001\n"},
      {{"order", "0003"}, 0, "devpath: wrote BootOrder", "BootOrder: 0003\n"},
      {{"order", "1,7,8"},
       1,
       "devpath: order: no Boot0007, Boot0008 entry (--force writes the order all the same)",
       ""},
      {{"order", "1,0,1"}, 2, "devpath: order: 0001 is listed twice", ""},
      {{"order", "1,1", "--force"}, 2, "devpath: order: 0001 is listed twice", ""},
      {{"order", "1,,0"}, 2, "devpath: order: \"\" is not a boot number (one to four hex digits)", ""},
      {{"order", "10000"}, 2, "devpath: order: \"10000\" is not a boot number (one to four hex digits)", ""},
      {{"order", "7,1", "--force"}, 0, "devpath: wrote BootOrder", "BootOrder: 0007,0001\n"},
      {{"next", "0"}, 0, "devpath: wrote BootNext", "BootNext: 0000\n"},
      {{"next", "7"}, 1, "devpath: next: no Boot0007 entry (--force writes BootNext all the same)", ""},
      {{"next", "7", "--force"}, 0, "devpath: wrote BootNext", "BootNext: 0007\n"},
      {{"next", "xyz"},
       2,
       "devpath: boot next: \"xyz\" is not a boot number (one to four hex digits, or Boot####)",
       ""},
      {{"next", "--clear"}, 0, "devpath: deleted BootNext", ""},
      {{"timeout", "0"}, 0, "devpath: wrote Timeout", "Timeout: 0 seconds\n"},
      {{"timeout", "65535"}, 0, "devpath: wrote Timeout", "Timeout: 65535 (wait for a key)\n"},
      {{"timeout", "65536"},
       2,
       "devpath: timeout: \"65536\" is not a number of seconds from 0 to 65535 (65535: wait for a key)",
       ""},
      {{"timeout", "-1"}, 2, "devpath: unknown option '-1' for boot", ""},
  };
  for (const CommandCase& Case : Cases) {
    // Each case starts from the same values as Before, so the order of the rows does not matter
    // and a refused command can be checked against the whole snapshot.
    Set("BootOrder", Le({0x1, 0x0, 0x3}));
    Set("BootNext", Le({0x1}));
    Set("Timeout", Le({5}));
    ToolResult Result = Boot(Case.Args);
    std::string Name = Case.Args[0] + " " + Case.Args[1];
    EXPECT_EQ(Result.Exit, Case.Exit) << Name << ": " << Result.Err;
    // Fatal, because the index below is the number of lines less one and would wrap round on an
    // empty list.
    ASSERT_FALSE(Result.ErrLines().empty()) << Name;
    // A usage error is its message and where the help is.
    if (Case.Exit == 2) {
      ASSERT_EQ(Result.ErrLines().size(), 2u) << Name;
      EXPECT_EQ(Result.ErrLines()[1], "Run 'devpath boot --help' for usage.") << Name;
    }
    EXPECT_EQ(Result.ErrLines()[Case.Exit == 2 ? 0 : Result.ErrLines().size() - 1], Case.Err) << Name;
    std::string Shown = Listing();
    if (Case.Exit != 0) {
      EXPECT_EQ(Snapshot(Vars), Before) << Name;
    } else if (!Case.Order.empty()) {
      EXPECT_NE(Shown.find(Case.Order), std::string::npos) << Name << ": " << Shown;
    } else {
      EXPECT_EQ(Shown.find("BootNext"), std::string::npos) << Name << ": " << Shown;
    }
  }
  // The last case set BootNext again and was refused, so the first clear has something to delete
  // and the second finds nothing to do, which counts as success.
  ASSERT_EQ(Boot({"next", "--clear"}).Exit, 0);
  ToolResult Cleared = Boot({"next", "--clear"});
  EXPECT_EQ(Cleared.Exit, 0);
  EXPECT_EQ(Cleared.Err, "devpath: nothing to change: the variables already hold this\n");
  EXPECT_EQ(RunTool({"boot", "--json", "--efivars", Vars}).Out.find("bootNext"), std::string::npos);
}

TEST_F(BootWriteFolder, DisableAndEnableChangeBitZeroAlone) {
  std::string Odd = Variable("Boot0003");
  ASSERT_EQ(Boot({"disable", "3"}).Exit, 0);
  std::string Off = Odd;
  // Offset 4 is the low byte of the load option attributes: 0x10B without bit 0 is 0x10A, so 0x0B
  // becomes 0x0A. Comparing the whole file shows that the variable attributes 0x27 and the
  // optional data survive too.
  Off[4] = (char)0x0A;
  EXPECT_EQ(Variable("Boot0003"), Off);
  EXPECT_NE(Listing().find("Boot0003  First\tforce-reconnect, hidden, category app"), std::string::npos);
  ASSERT_EQ(Boot({"enable", "3"}).Exit, 0);
  EXPECT_EQ(Variable("Boot0003"), Odd);
  ToolResult Again = Boot({"enable", "3"});
  EXPECT_EQ(Again.Exit, 0);
  EXPECT_EQ(Again.Err, "devpath: nothing to change: the variables already hold this\n");
  ToolResult Missing = Boot({"disable", "5"});
  EXPECT_EQ(Missing.Exit, 1);
  EXPECT_EQ(Missing.Err, "devpath: Boot0005: no such entry\n");
  // Six bytes in the file, of which four are the variable attributes. That leaves two for the load
  // option, too few for its fixed fields, so there is no attribute word to change.
  Set("Boot0005", Le({1}));
  ToolResult Short = Boot({"disable", "5"});
  EXPECT_EQ(Short.Exit, 1);
  EXPECT_EQ(Short.Err,
            "devpath: Boot0005: truncated: 2 bytes of load option, Attributes and FilePathListLength need 6 (devpath "
            "boot rm 0005 deletes it)\n");
}

TEST_F(BootWriteFolder, DryRunShowsEachVariableAndWritesNothing) {
  // Out is the beginning of the expected output and need not be the whole of it; the rows for
  // disable and add stop inside the hex. The sizes are those of the old files with their attribute
  // word: BootOrder has 4 + 3 * 2 = 10 bytes.
  const struct {
    std::vector<std::string> Args;
    std::string Out;
  } Cases[] = {
      {{"rm", "1"},
       "write " + FileName("BootOrder") +
           " (replacing 10 bytes)\n  hex: 0700000000000300\n  attributes: 0x00000007\n  0000,0003\n"
           "delete " +
           FileName("BootNext") + " (now 6 bytes)\n  hex: 070000000100\n  attributes: 0x00000007\n  0001\n" +
           "delete " + FileName("Boot0001") +
           " (now 114 bytes)\n  hex: " + BytesToHex(FirstEntryFile(1, {0x41, 0x00}).data(), 114) + "\n"},
      {{"timeout", "10"},
       "write " + FileName("Timeout") +
           " (replacing 6 bytes)\n  hex: 070000000A00\n  attributes: 0x00000007\n"
           "  10 seconds\n"},
      {{"next", "3"},
       "write " + FileName("BootNext") +
           " (replacing 6 bytes)\n  hex: 070000000300\n  attributes: 0x00000007\n"
           "  0003\n"},
      {{"disable", "0"}, "write " + FileName("Boot0000") + " (replacing 112 bytes)\n  hex: 0700000000000000"},
      {{"add", "--disk", "GPT", "--part", "1", "--loader", "\\EFI\\TEST\\FIRST.EFI", "--label", "First"},
       "write " + FileName("Boot0002") + " (new)\n  hex: 07000000010000005A00"},
  };
  for (const auto& Case : Cases) {
    std::vector<std::string> Args = Case.Args;
    // In a row the word GPT stands for the path of the disk image. It is replaced in the copy, so
    // the table stays as it is.
    for (std::string& Arg : Args) {
      Arg = Arg == "GPT" ? Gpt : Arg;
    }
    Args.push_back("--dry-run");
    ToolResult Result = Boot(Args);
    EXPECT_EQ(Result.Exit, 0) << Args[0] << ": " << Result.Err;
    EXPECT_EQ(Result.Out.substr(0, Case.Out.size()), Case.Out) << Args[0];
    EXPECT_EQ(Result.ErrLines().back(), "devpath: dry run: nothing was written") << Args[0];
    EXPECT_EQ(Snapshot(Vars), Before) << Args[0];
  }
  // The decoded entries beside their hex.
  ToolResult Add = Boot(
      {"add", "--disk", Gpt, "--part", "1", "--loader", "\\EFI\\TEST\\FIRST.EFI", "--label", "First", "--dry-run"});
  EXPECT_NE(Add.Out.find(std::string("\n  Boot0002* First\tactive, category boot\t") + FirstPath + "\n"),
            std::string::npos)
      << Add.Out;
  // The new number 2 goes in front of 1, 0 and 3, after the four attribute bytes. The 10 bytes are
  // the size of the old file.
  EXPECT_NE(Add.Out.find("write " + FileName("BootOrder") + " (replacing 10 bytes)\n  hex: 070000000200010000000300"),
            std::string::npos)
      << Add.Out;
  // Boot passed --backup each time, yet a dry run does not even create the folder.
  EXPECT_FALSE(std::filesystem::exists(Backups));
}

TEST_F(BootWriteFolder, BackupsHoldTheOldBytesAndRestorePutsThemBack) {
  // Four runs, so four backups numbered 1 to 4. Each holds the variables its own run changed, with
  // the values they had just before that run.
  ASSERT_EQ(Add("New").Exit, 0);
  ASSERT_EQ(Boot({"rm", "1"}).Exit, 0);
  ASSERT_EQ(Boot({"disable", "0"}).Exit, 0);
  ASSERT_EQ(Boot({"timeout", "9"}).Exit, 0);
  // add: the order as it was, and the entry it made recorded as absent.
  EXPECT_EQ(Snapshot(BackupFolder(1)),
            (std::map<std::string, std::string>{{FileName("Boot0002") + ".absent", ""},
                                                {FileName("BootOrder"), Before[FileName("BootOrder")]}}));
  // The order saved here already has the 2 that run 1 put in front, so backup 2 alone does not
  // lead back to the first state.
  EXPECT_EQ(Snapshot(BackupFolder(2)),
            (std::map<std::string, std::string>{{FileName("Boot0001"), Before[FileName("Boot0001")]},
                                                {FileName("BootNext"), Before[FileName("BootNext")]},
                                                {FileName("BootOrder"), Bytes(Le({0x2, 0x1, 0x0, 0x3}))}}));
  // Put back in the reverse order, the folder is as it was, the added entry gone.
  for (int Run = 4; Run >= 1; Run--) {
    // Called through RunTool with folders of its own, so the restores do not land among the
    // numbered backups. Run 1 has to come last: its BootOrder is the first one, and its .absent
    // file is what removes Boot0002.
    ToolResult Restored = RunTool({"boot", "restore", BackupFolder(Run), "--efivars", Vars, "--backup",
                                   Backups + "/restore" + std::to_string(Run)});
    EXPECT_EQ(Restored.Exit, 0) << Restored.Err;
  }
  EXPECT_EQ(Snapshot(Vars), Before);
  // A restore is backed up too: the entry it deleted can come back.
  EXPECT_EQ(Snapshot(MadeIn(Backups + "/restore1")).count(FileName("Boot0002")), 1u);

  // What is not a backup of boot variables is not written.
  TempDir Stray;
  // A good BootOrder lies beside the stray variable, with a value that differs from the one in the
  // folder. The comparison at the end shows that a refused restore does not put back the good part
  // either.
  Stray.Write(FileName("BootOrder"), Le({0x0}));
  Stray.Write(FileName("PK"), Le({0x0}));
  ToolResult Refused = RunTool({"boot", "restore", Stray.Path(), "--efivars", Vars});
  EXPECT_EQ(Refused.Exit, 1);
  EXPECT_EQ(Refused.Err,
            "devpath: " + Stray.Path() + ": not a backup of boot variables: " + FileName("PK") +
                " (only Boot####, Driver####, SysPrep####, their orders, BootNext and Timeout are put back)\n");
  TempDir Empty;
  EXPECT_EQ(RunTool({"boot", "restore", Empty.Path(), "--efivars", Vars}).Err,
            "devpath: " + Empty.Path() + ": holds no backup of a boot variable\n");
  EXPECT_EQ(Snapshot(Vars), Before);
}

// A backup that cannot be made stops the command before anything is changed: a
// --backup that is a file, or no home for the default folder.
TEST_F(BootWriteFolder, ABackupThatCannotBeMadeStopsTheCommand) {
  // The folder is made here by hand, to hold the plain file that is given as the backup folder.
  ASSERT_EQ(mkdir(Backups.c_str(), 0700), 0);
  std::string File = Backups + "/file";
  // The stream is a temporary and closes at the end of the statement, so the text is in the file
  // before the tool runs.
  std::ofstream(File) << "old";
  ToolResult Result = RunTool({"boot", "rm", "1", "--efivars", Vars, "--backup", File});
  EXPECT_EQ(Result.Exit, 1);
  EXPECT_EQ(Result.ErrLines(),
            (std::vector<std::string>{"devpath: backup: " + File + ": not a folder", "devpath: nothing was changed"}));
  // The file given as --backup keeps its content, and nothing was made beside it.
  EXPECT_EQ(Snapshot(Backups), (std::map<std::string, std::string>{{"file", "old"}}));
  EXPECT_EQ(Snapshot(Vars), Before);
  // No home for the default folder: nothing is changed either.
  ScopedEnvironment NoHome("HOME", nullptr);
  // A relative XDG_STATE_HOME counts as none, so with HOME unset no default is left. Both objects
  // put the environment back when the test ends.
  ScopedEnvironment NoState("XDG_STATE_HOME", "relative/state");
  ToolResult Homeless = RunTool({"boot", "timeout", "1", "--efivars", Vars});
  EXPECT_EQ(Homeless.Exit, 1);
  EXPECT_EQ(Homeless.ErrLines(),
            (std::vector<std::string>{"devpath: backup: no folder for the backup: HOME and XDG_STATE_HOME are unset "
                                      "or relative; give --backup DIR",
                                      "devpath: nothing was changed"}));
  EXPECT_EQ(Snapshot(Vars), Before);
}

TEST_F(BootWriteFolder, TheDefaultBackupFolderIsUnderTheStateHome) {
  TempDir State;
  // Declared outside the block so that the environment is already restored when the checks run.
  ToolResult Result;
  {
    ScopedEnvironment Home("XDG_STATE_HOME", State.Path().c_str());
    Result = Boot({"timeout", "3"}, false);
  }
  ASSERT_EQ(Result.Exit, 0) << Result.Err;
  const std::string Prefix = "devpath: backup of the variables before the change: " + State.Path() + "/devpath/backup/";
  ASSERT_EQ(Result.ErrLines()[0].rfind(Prefix, 0), 0u) << Result.Err;
  // The folder is the time of the run, "20261224T235416Z", and that alone.
  std::string Stamp = Result.ErrLines()[0].substr(Prefix.size());
  // Eight digits of date, a T, six digits of time and a Z make 16 characters; a suffix would make
  // the name longer.
  EXPECT_EQ(Stamp.size(), 16u) << Stamp;
  std::string Folder = State.Path() + "/devpath/backup/" + Stamp;
  EXPECT_EQ(Snapshot(Folder), (std::map<std::string, std::string>{{FileName("Timeout"), Bytes(Le({5}))}}));
}

TEST_F(BootWriteFolder, LinksAndOtherFilesAreNeverWrittenThrough) {
  TempDir Elsewhere;
  std::string Target = Elsewhere.Write("target", Le({0x0}));
  ASSERT_EQ(unlink((Vars + "/" + FileName("BootOrder")).c_str()), 0);
  ASSERT_EQ(symlink(Target.c_str(), (Vars + "/" + FileName("BootOrder")).c_str()), 0);
  // Taken again because BootOrder is now read through the link and shows the content of the
  // target.
  Before = Snapshot(Vars);
  ToolResult Result = Add("New");
  EXPECT_EQ(Result.Exit, 1);
  EXPECT_EQ(Result.Err,
            "devpath: " + Vars + "/" + FileName("BootOrder") + ": a symbolic link, not a regular file: not changed\n");
  // Both commands refuse the link, but the messages differ: add prints that line alone, order adds
  // that nothing was changed.
  ToolResult Order = Boot({"order", "0"});
  EXPECT_EQ(Order.Exit, 1);
  EXPECT_EQ(Order.ErrLines(), (std::vector<std::string>{"devpath: " + Vars + "/" + FileName("BootOrder") +
                                                            ": a symbolic link, not a regular file: not changed",
                                                        "devpath: nothing was changed"}));
  EXPECT_EQ(Snapshot(Vars), Before);
  // The link could also have been followed and the target overwritten; its bytes show that this
  // did not happen.
  EXPECT_EQ(Snapshot(Elsewhere.Path())["target"], Bytes(Le({0x0})));
}

// The folder changes between two writes: the path of the variable written second
// becomes a folder, which no write can replace, as root or not.
TEST_F(BootWriteFolder, AWriteCutOffSaysWhatWasAndWasNotDone) {
  // The plan is made and applied by direct calls because the test needs the AfterChange hook to
  // step in between two writes. The target has the values of partition 1 in the GPT image, so the
  // entry should match FirstEntryFile.
  AddRequest Request;
  Request.Target.Number = 1;
  Request.Target.Start = 0x800;
  Request.Target.Size = 0x10000;
  std::copy(std::begin(PartitionGuidBytes), std::end(PartitionGuidBytes), Request.Target.Signature);
  Request.Loader = u"\\EFI\\TEST\\FIRST.EFI";
  Request.Label = "First";
  BootPlan Plan = PlanAdd(Vars, Request);
  ASSERT_TRUE(Plan.Ok) << Plan.Error;
  const std::string Order = Vars + "/" + FileName("BootOrder");
  ApplySettings Settings;
  Settings.Backup = BackupRoot(1);
  // Called with the number of changes done so far. At 1 Boot0002 is written and BootOrder is next,
  // so the folder takes its place at exactly that moment, after the plan and the backup were made.
  Settings.AfterChange = [&](size_t Done) {
    if (Done == 1) {
      EXPECT_EQ(unlink(Order.c_str()), 0);
      EXPECT_EQ(mkdir(Order.c_str(), 0700), 0);
    }
  };
  ApplyReport Report = ApplyPlan(Vars, Plan, Settings);
  EXPECT_FALSE(Report.Ok);
  // Three messages: where the backup is, the error itself, and a summary that sorts the variables
  // into done, not done, and neither old nor new. BootOrder is in the last group because a folder
  // now stands there.
  EXPECT_EQ(Report.Messages,
            (std::vector<std::string>{"backup of the variables before the change: " + BackupFolder(1),
                                      "BootOrder: " + Order + ": Is a directory",
                                      "done: wrote Boot0002; not done: nothing; neither as it was nor as written: "
                                      "BootOrder (" +
                                          Order +
                                          ": a directory, not a regular file: not changed); devpath boot "
                                          "restore " +
                                          BackupFolder(1) + " puts back the variables as they were"}));
  EXPECT_EQ(Variable("Boot0002"), Bytes(FirstEntryFile(1, {})));

  // rm: BootOrder is written, then BootNext cannot be deleted; the entry stays.
  ASSERT_EQ(rmdir(Order.c_str()), 0);
  Set("BootOrder", Le({0x1, 0x0, 0x3}));
  // Planned only after BootOrder is a file again with its first value. The plan has three steps:
  // write BootOrder, delete BootNext, delete Boot0001.
  BootPlan Remove = PlanRemove(Vars, 1);
  ASSERT_TRUE(Remove.Ok) << Remove.Error;
  const std::string Next = Vars + "/" + FileName("BootNext");
  // The settings are used again with a backup folder and a hook of their own; the old hook would
  // act on BootOrder instead of BootNext.
  Settings.Backup = BackupRoot(2);
  Settings.AfterChange = [&](size_t Done) {
    if (Done == 1) {
      EXPECT_EQ(unlink(Next.c_str()), 0);
      EXPECT_EQ(mkdir(Next.c_str(), 0700), 0);
    }
  };
  Report = ApplyPlan(Vars, Remove, Settings);
  EXPECT_FALSE(Report.Ok);
  ASSERT_EQ(Report.Messages.size(), 3u);
  EXPECT_EQ(Report.Messages[2],
            "done: wrote BootOrder; not done: delete Boot0001; neither as it was nor as written: BootNext (" + Next +
                ": a directory, not a regular file: not changed); devpath boot restore " + BackupFolder(2) +
                " puts back the variables as they were");
  EXPECT_EQ(Variable("BootOrder"), Bytes(Le({0x0, 0x3})));
  // Stopping at BootNext leaves Boot0001 untouched: the entry is out of the order but still there,
  // and no reference to a deleted entry is left behind.
  EXPECT_EQ(Variable("Boot0001"), Before[FileName("Boot0001")]);

  // With the folder mended, the two backups bring it back whole.
  ASSERT_EQ(rmdir(Next.c_str()), 0);
  // Newest first, as the backups were made one after the other. Backup 2 brings back BootOrder and
  // BootNext, and backup 1 then removes the Boot0002 entry that was added.
  for (int Run : {2, 1}) {
    ToolResult Restored = RunTool({"boot", "restore", BackupFolder(Run), "--efivars", Vars, "--backup",
                                   Backups + "/restore" + std::to_string(Run)});
    EXPECT_EQ(Restored.Exit, 0) << Restored.Err;
  }
  EXPECT_EQ(Snapshot(Vars), Before);
}

TEST_F(BootWriteFolder, NoCommandWordNoWrite) {
  // Command lines with options that belong to a command, or with a bare number, but without a
  // command word. The loop checks that the folder stays the same, whatever the tool answers.
  const std::vector<std::string> Listings[] = {
      {"boot", "--efivars", Vars},
      {"boot", "--json", "--efivars", Vars},
      {"boot", "--dry-run", "--efivars", Vars},
      {"boot", "--label", "x", "--efivars", Vars},
      {"boot", "--clear", "--efivars", Vars},
      {"boot", "0001", "--efivars", Vars},
  };
  for (const auto& Args : Listings) {
    RunTool(Args);
    EXPECT_EQ(Snapshot(Vars), Before) << Args[1];
  }
  ToolResult Word = RunTool({"boot", "--dry-run", "--efivars", Vars});
  EXPECT_EQ(Word.Exit, 2);
  EXPECT_EQ(Word.ErrLines()[0],
            "devpath: --dry-run goes with a command that changes the variables (add, rm, order, next, timeout, "
            "enable, disable, restore, dedupe, set, copy, firmware-setup)");
  // The reverse case: a command word is there, but the option belongs to another command.
  EXPECT_EQ(RunTool({"boot", "rm", "1", "--all", "--efivars", Vars}).ErrLines()[0],
            "devpath: --all does not go with boot rm");
}

}  // namespace
