// Tables of commands run in turn on a folder of variables built by the test, each
// with the exit status and the output it must give: the fixture of the boot commands'
// tables.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace bootsteps {

// The EFI global variable GUID as efivarfs file names end.
extern const std::string Guid;

// A variable of the folder: its name and data after the attribute word 7.
struct Variable {
  std::string Name;
  std::vector<uint8_t> Data;
};

// One command. Its arguments, output and errors may name $VARS (the folder), $DISK (a
// GPT disk whose partition 1 is at LBA 40 and partition 2 at LBA 100), $DISK4K (a GPT
// disk of 4096-byte sectors whose partition 1 is at LBA 6), $BACKUPS (a folder for
// backups), $BACKUPn (the folder the nth backup or snapshot went to), $ROOT (the test's
// own folder) and $GUID1 and $GUID2 (the disks' partitions' GUIDs). Out and Err are what
// it prints exactly, or with a leading '~', each '~'-separated piece in order; a leading
// '!' means the text must not be there.
struct Step {
  std::vector<std::string> Args;
  int Exit;
  std::string Out;
  std::string Err;
  std::string Input = "";  // standard input
};

// A load option of the folder, its path as text: built when the test runs, by the
// strict reader.
struct Entry {
  std::string Name;  // "Boot0001"
  uint32_t Attributes;
  std::u16string Description;
  std::string Path;  // the paths of its list joined by ';'; may name $GUID1 and $GUID2
  std::vector<uint8_t> Optional = {};
};

struct StepCase {
  const char* Name;
  std::vector<Variable> Variables;
  std::vector<Entry> Entries;
  std::vector<Step> Steps;
};

// Every Name in Text, not followed by a letter or digit, replaced by Value.
std::string ReplaceWord(std::string Text, const std::string& Name, const std::string& Value);
// Printed against Expected as a Step's Out or Err says: exactly, each '~'-separated
// piece in order after a leading '~', or, after a leading '!', not there at all.
void ExpectPrinted(const std::string& What, const std::string& Printed, const std::string& Expected);

std::vector<uint8_t> Le16(std::vector<uint16_t> Values);
// A UTF-16LE text with its NUL, as optional data.
std::vector<uint8_t> Utf16Data(const std::u16string& Text);
// A load option of Attributes with the description, the path (its bytes, end node
// included) and Optional after it.
std::vector<uint8_t> LoadOption(uint32_t Attributes, const std::u16string& Description,
                                const std::vector<uint8_t>& Path, const std::vector<uint8_t>& Optional = {});
// The bytes a strictly read text path gives; the host boot services must be installed.
std::vector<uint8_t> PathBytes(const std::string& Text);
// The partition GUID diskimages::GptDisk gives partition N, in its text form.
std::string PartitionGuid(uint32_t N);

inline void PrintTo(const StepCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Builds the folder and the disk, runs the steps and checks each; installs the host
// boot services.
void RunSteps(const StepCase& Case);
// A test name from the case's words: "add --if-absent" gives "AddIfAbsent".
std::string StepName(const char* Words);

}  // namespace bootsteps
