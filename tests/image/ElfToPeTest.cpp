// elf-to-pe's conversion on small ELF files built here: the PE32+ headers and base
// relocations of a good one, and a table of files it must refuse.
#include "image/pe/ElfToPe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

template <typename T>
void Set(std::vector<uint8_t>* Bytes, size_t At, T Value) {
  if (Bytes->size() < At + sizeof(T)) {
    Bytes->resize(At + sizeof(T));
  }
  std::memcpy(Bytes->data() + At, &Value, sizeof(T));
}

template <typename T>
T Get(const std::vector<uint8_t>& Bytes, size_t At) {
  T Value;
  std::memcpy(&Value, Bytes.data() + At, sizeof(T));
  return Value;
}

struct Relocation {
  uint64_t Where;
  uint32_t Type;
};

// What the ELF file holds: one loaded section of Size bytes at Address, a second one
// when Second, and the relocations against the first.
struct ElfSpec {
  uint16_t Machine = 183;  // AArch64
  uint64_t Address = 0x10001000;
  uint64_t Size = 0x40;
  uint64_t Entry = 0x10001010;
  bool Second = false;
  std::vector<Relocation> Relocations;
};

std::vector<uint8_t> BuildElf(const ElfSpec& Spec) {
  std::vector<uint8_t> Elf(64, 0);
  std::memcpy(Elf.data(),
              "\x7f"
              "ELF",
              4);
  Elf[4] = 2;  // 64-bit
  Elf[5] = 1;  // little-endian
  Set<uint16_t>(&Elf, 18, Spec.Machine);
  Set<uint64_t>(&Elf, 24, Spec.Entry);
  const size_t Data = 64;
  Elf.resize(Data + Spec.Size, 0xCC);
  const size_t Rela = Elf.size();
  for (const Relocation& R : Spec.Relocations) {
    size_t At = Elf.size();
    Set<uint64_t>(&Elf, At, R.Where);
    Set<uint64_t>(&Elf, At + 8, R.Type);
    Set<uint64_t>(&Elf, At + 16, 0);
  }
  const size_t Table = Elf.size();
  // Sections: the null one, the loaded one, its relocations, and maybe a second.
  const int Count = Spec.Second ? 4 : 3;
  Elf.resize(Table + 64 * Count, 0);
  auto Header = [&](int Index, uint32_t Type, uint64_t Flags, uint64_t Address, uint64_t Offset, uint64_t Size,
                    uint32_t Info, uint64_t EntrySize) {
    size_t At = Table + 64 * Index;
    Set<uint32_t>(&Elf, At + 4, Type);
    Set<uint64_t>(&Elf, At + 8, Flags);
    Set<uint64_t>(&Elf, At + 16, Address);
    Set<uint64_t>(&Elf, At + 24, Offset);
    Set<uint64_t>(&Elf, At + 32, Size);
    Set<uint32_t>(&Elf, At + 44, Info);
    Set<uint64_t>(&Elf, At + 56, EntrySize);
  };
  Header(1, 1, 0x7, Spec.Address, Data, Spec.Size, 0, 0);
  Header(2, 4, 0, 0, Rela, 24 * Spec.Relocations.size(), 1, 24);
  if (Spec.Second) {
    Header(3, 1, 0x2, Spec.Address + 0x10000, Data, 8, 0, 0);
  }
  Set<uint64_t>(&Elf, 40, Table);
  Set<uint16_t>(&Elf, 58, 64);
  Set<uint16_t>(&Elf, 60, (uint16_t)Count);
  return Elf;
}

TEST(ElfToPe, AGoodFileBecomesAOneSectionImageWithItsBaseRelocations) {
  struct Case {
    uint16_t ElfMachine;
    uint16_t PeMachine;
    uint32_t Absolute;
    uint32_t Independent;
  } Cases[] = {{183, 0xAA64, 257, 283}, {243, 0x5064, 2, 19}};
  for (const Case& C : Cases) {
    ElfSpec Spec;
    Spec.Machine = C.ElfMachine;
    for (Relocation R : {Relocation{0x10001008, C.Absolute}, Relocation{0x10001020, C.Independent},
                         Relocation{0x10001030, C.Absolute}}) {
      Spec.Relocations.push_back(R);
    }
    std::vector<uint8_t> Pe;
    std::string Error;
    ASSERT_TRUE(ConvertElfToPe(BuildElf(Spec), 11, &Pe, &Error)) << Error;
    ASSERT_EQ(Pe.size(), 0x400u);  // the headers and one 512-byte block
    EXPECT_EQ(Pe[0], 'M');
    const size_t File = Get<uint32_t>(Pe, 0x3C) + 4;
    EXPECT_EQ(std::memcmp(Pe.data() + File - 4, "PE\0\0", 4), 0);
    EXPECT_EQ(Get<uint16_t>(Pe, File), C.PeMachine);
    EXPECT_EQ(Get<uint16_t>(Pe, File + 2), 1);         // one section
    EXPECT_EQ(Get<uint16_t>(Pe, File + 18) & 0x1, 0);  // relocations not stripped
    const size_t Optional = File + 20;
    EXPECT_EQ(Get<uint16_t>(Pe, Optional), 0x20B);         // PE32+
    EXPECT_EQ(Get<uint32_t>(Pe, Optional + 16), 0x1010u);  // the entry's RVA
    EXPECT_EQ(Get<uint64_t>(Pe, Optional + 24), 0x10000000u);
    EXPECT_EQ(Get<uint16_t>(Pe, Optional + 68), 11);
    EXPECT_EQ(Get<uint32_t>(Pe, Optional + 112 + 8), 0u);  // no imports
    // The base relocations follow the section's bytes: one block for page 0x1000 with
    // two DIR64 entries, the independent relocation left out.
    const uint32_t RelocationRva = Get<uint32_t>(Pe, Optional + 112 + 5 * 8);
    EXPECT_EQ(RelocationRva, 0x1040u);
    ASSERT_EQ(Get<uint32_t>(Pe, Optional + 112 + 5 * 8 + 4), 12u);
    const size_t Block = 0x200 + (RelocationRva - 0x1000);
    EXPECT_EQ(Get<uint32_t>(Pe, Block), 0x1000u);
    EXPECT_EQ(Get<uint32_t>(Pe, Block + 4), 12u);
    EXPECT_EQ(Get<uint16_t>(Pe, Block + 8), 0xA008);
    EXPECT_EQ(Get<uint16_t>(Pe, Block + 10), 0xA030);
    // The section's bytes as the ELF holds them.
    EXPECT_EQ(Pe[0x200], 0xCC);
    EXPECT_EQ(Pe[0x23F], 0xCC);
  }
}

TEST(ElfToPe, FilesThatWouldNotMakeARelocatableImageAreRefused) {
  struct Case {
    const char* Name;
    ElfSpec Spec;
    const char* Message;
  };
  std::vector<Case> Cases;
  ElfSpec Base;
  Base.Relocations.push_back({0x10001008, 257});
  auto With = [&](const char* Name, const char* Message, auto Change) {
    ElfSpec Spec = Base;
    Change(&Spec);
    Cases.push_back({Name, Spec, Message});
  };
  With("x86-64", "machine 62 has no PE32+ counterpart", [](ElfSpec* S) { S->Machine = 62; });
  With("two loaded sections", "more than one loaded section", [](ElfSpec* S) { S->Second = true; });
  With("not one page past 64 KiB", "not one page past", [](ElfSpec* S) {
    S->Address = 0x10002000;
    S->Entry = 0x10002010;
    S->Relocations.clear();
  });
  With("entry outside", "entry point is outside", [](ElfSpec* S) { S->Entry = 0x10002000; });
  With("a 32-bit absolute relocation", "relocation type 258 at 0x10001010 would not hold", [](ElfSpec* S) {
    S->Relocations.push_back({0x10001010, 258});
  });
  With("an absolute relocation past the end", "absolute relocation outside", [](ElfSpec* S) {
    S->Relocations.push_back({0x1000103C, 257});
  });
  for (const Case& C : Cases) {
    std::vector<uint8_t> Pe;
    std::string Error;
    EXPECT_FALSE(ConvertElfToPe(BuildElf(C.Spec), 11, &Pe, &Error)) << C.Name;
    EXPECT_NE(Error.find(C.Message), std::string::npos) << C.Name << ": " << Error;
  }
  std::vector<uint8_t> Pe;
  std::string Error;
  std::vector<uint8_t> Elf = BuildElf(Base);
  Elf[4] = 1;  // 32-bit
  EXPECT_FALSE(ConvertElfToPe(Elf, 11, &Pe, &Error));
  EXPECT_NE(Error.find("not a little-endian 64-bit ELF"), std::string::npos) << Error;
  // A section table that runs past the file's end.
  Elf = BuildElf(Base);
  Elf.resize(Elf.size() - 10);
  EXPECT_FALSE(ConvertElfToPe(Elf, 11, &Pe, &Error));
  EXPECT_NE(Error.find("section table out of the file"), std::string::npos) << Error;
}

}  // namespace
