// The reader of U-Boot's variable file. Input: a mode byte (bit 0: the target makes the
// header's length and CRC32 right for the bytes, so that mutations reach the entries),
// then the file, in a block of exactly its size. Checks: a refused file gives one line
// of error and no variables; a read file encodes back to its very bytes, each entry
// lies within the file with a name of at least one character, and laid out afresh its
// variables read back as the same names, GUIDs, attributes, times and data.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tools/boot/Partitions.h"
#include "tools/boot/UbootVarFile.h"

namespace {

void Put32(uint8_t* P, uint32_t V) {
  for (int I = 0; I < 4; I++) {
    P[I] = (uint8_t)(V >> (8 * I));
  }
}

bool SameVariable(const UbootVariable& A, const UbootVariable& B) {
  return std::memcmp(A.Guid, B.Guid, 16) == 0 && A.Name == B.Name && A.Attributes == B.Attributes && A.Time == B.Time &&
         A.Data == B.Data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) {
    return 0;
  }
  size_t FileSize = Size - 1;
  uint8_t* Bytes = (uint8_t*)std::malloc(FileSize ? FileSize : 1);
  if (FileSize != 0) {
    std::memcpy(Bytes, Data + 1, FileSize);
  }
  if ((Data[0] & 1) && FileSize >= UbootVarHeaderSize && FileSize <= 0xFFFFFFFFu) {
    Put32(Bytes + 16, (uint32_t)FileSize);
    Put32(Bytes + 20, Crc32(Bytes + UbootVarHeaderSize, FileSize - UbootVarHeaderSize));
  }
  UbootVarFile File;
  std::string Error;
  if (!DecodeUbootVarFile(Bytes, FileSize, &File, &Error)) {
    FUZZ_CHECK(!Error.empty() && Error.find('\n') == std::string::npos);
    FUZZ_CHECK(File.Variables.empty());
    std::free(Bytes);
    return 0;
  }
  FUZZ_CHECK(Error.empty());
  std::vector<uint8_t> Encoded = EncodeUbootVarFile(File);
  FUZZ_CHECK(Encoded.size() == FileSize && std::memcmp(Encoded.data(), Bytes, FileSize) == 0);
  size_t Total = UbootVarHeaderSize;
  for (UbootVariable& Variable : File.Variables) {
    FUZZ_CHECK(!Variable.Name.empty());
    FUZZ_CHECK(Variable.Raw.size() % 8 == 0);
    FUZZ_CHECK(Variable.Raw.size() >= UbootVarEntryHeaderSize + 2 * (Variable.Name.size() + 1) + Variable.Data.size());
    Total += Variable.Raw.size();
    Variable.Raw.clear();
  }
  FUZZ_CHECK(Total == FileSize);
  std::vector<uint8_t> Fresh = EncodeUbootVarFile(File);
  UbootVarFile Again;
  FUZZ_CHECK(DecodeUbootVarFile(Fresh.data(), Fresh.size(), &Again, &Error));
  FUZZ_CHECK(Again.Variables.size() == File.Variables.size());
  for (size_t I = 0; I < File.Variables.size(); I++) {
    FUZZ_CHECK(SameVariable(File.Variables[I], Again.Variables[I]));
  }
  std::free(Bytes);
  return 0;
}
