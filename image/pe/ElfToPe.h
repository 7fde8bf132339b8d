// elf-to-pe's conversion: an ELF executable that ld.lld or GNU ld linked with
// image/pe/Image.ld into a PE32+ UEFI image, for the targets whose COFF toolchain
// cannot make the image small enough (AArch64: no machine outliner and no tiny code
// model there) or has none (RISC-V).
//
// The ELF holds one loaded section, one page past the image's base, linked with
// --emit-relocs: its 64-bit absolute relocations become the image's base relocations,
// written after the section's bytes in the same PE section, so that the image has one
// section and one file alignment's rounding. A relocation that is neither 64-bit
// absolute nor position-independent is refused: the image would not be relocatable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace elftope {

constexpr uint32_t PageSize = 0x1000;
constexpr uint32_t FileAlignment = 0x200;
constexpr uint32_t HeadersSize = 0x200;
constexpr uint16_t ElfMachineAArch64 = 183;
constexpr uint16_t ElfMachineRiscV = 243;
constexpr uint32_t SectionAlloc = 0x2;
constexpr uint32_t SectionProgBits = 1;
constexpr uint32_t SectionRela = 4;
constexpr uint32_t SectionNoBits = 8;

struct Machine {
  uint16_t Elf;
  uint16_t Pe;
  uint32_t Absolute64;             // the relocation that becomes a base relocation
  std::set<uint32_t> Independent;  // relocations that hold wherever the image loads
};

inline const Machine Machines[] = {
    // R_AARCH64_ABS64; PREL64/32/16, LD_PREL_LO19, ADR_PREL_LO21, ADR_PREL_PG_HI21,
    // ADD_ABS_LO12_NC, LDST8, TSTBR14, CONDBR19, JUMP26, CALL26, LDST16/32/64/128.
    // The page-relative pairs hold since the image loads at a page boundary.
    {ElfMachineAArch64,
     0xAA64,
     257,
     {0, 260, 261, 262, 273, 274, 275, 277, 278, 279, 280, 282, 283, 284, 285, 286, 299}},
    // R_RISCV_64; BRANCH, JAL, CALL, CALL_PLT, PCREL_HI20, PCREL_LO12_I/S, ALIGN,
    // RVC_BRANCH, RVC_JUMP, RELAX, 32_PCREL.
    {ElfMachineRiscV, 0x5064, 2, {0, 16, 17, 18, 19, 23, 24, 25, 43, 44, 45, 51, 57}},
};

template <typename T>
inline T Read(const std::vector<uint8_t>& Bytes, uint64_t Offset) {
  T Value{};
  std::memcpy(&Value, Bytes.data() + Offset, sizeof(T));
  return Value;
}

template <typename T>
inline void Put(std::vector<uint8_t>& Bytes, uint64_t Offset, T Value) {
  std::memcpy(Bytes.data() + Offset, &Value, sizeof(T));
}

inline uint64_t AlignUp(uint64_t Value, uint64_t Alignment) { return (Value + Alignment - 1) / Alignment * Alignment; }

struct Section {
  uint32_t Type;
  uint64_t Flags;
  uint64_t Address;
  uint64_t Offset;
  uint64_t Size;
  uint32_t Info;
  uint64_t EntrySize;
};

inline bool Failed(std::string* Error, const std::string& What) {
  *Error = What;
  return false;
}

}  // namespace elftope

// The PE32+ image of Subsystem (10 to 13) from the ELF's bytes; false with what is wrong.
inline bool ConvertElfToPe(const std::vector<uint8_t>& Elf, unsigned Subsystem, std::vector<uint8_t>* PeOut,
                           std::string* Error) {
  using namespace elftope;
  std::vector<uint8_t>& Pe = *PeOut;
  if (Elf.size() < 64 ||
      std::memcmp(Elf.data(),
                  "\x7f"
                  "ELF",
                  4) != 0 ||
      Elf[4] != 2 || Elf[5] != 1) {
    return Failed(Error, "not a little-endian 64-bit ELF file");
  }
  const uint16_t ElfMachine = Read<uint16_t>(Elf, 18);
  const Machine* Target = nullptr;
  for (const Machine& M : Machines) {
    if (M.Elf == ElfMachine) {
      Target = &M;
    }
  }
  if (Target == nullptr) {
    return Failed(Error, "machine " + std::to_string(ElfMachine) + " has no PE32+ counterpart here");
  }
  const uint64_t Entry = Read<uint64_t>(Elf, 24);
  const uint64_t SectionTable = Read<uint64_t>(Elf, 40);
  const uint16_t SectionEntrySize = Read<uint16_t>(Elf, 58);
  const uint16_t SectionCount = Read<uint16_t>(Elf, 60);
  if (SectionEntrySize != 64 || SectionTable > Elf.size() || (Elf.size() - SectionTable) / 64 < SectionCount) {
    return Failed(Error, "section table out of the file");
  }
  std::vector<Section> Sections;
  for (uint16_t I = 0; I < SectionCount; I++) {
    const uint64_t At = SectionTable + 64u * I;
    Section S{Read<uint32_t>(Elf, At + 4),  Read<uint64_t>(Elf, At + 8),  Read<uint64_t>(Elf, At + 16),
              Read<uint64_t>(Elf, At + 24), Read<uint64_t>(Elf, At + 32), Read<uint32_t>(Elf, At + 44),
              Read<uint64_t>(Elf, At + 56)};
    if (S.Type != SectionNoBits && (S.Offset > Elf.size() || Elf.size() - S.Offset < S.Size)) {
      return Failed(Error, "section " + std::to_string(I) + " out of the file");
    }
    Sections.push_back(S);
  }

  // The one loaded section.
  const Section* Loaded = nullptr;
  for (const Section& S : Sections) {
    if ((S.Flags & SectionAlloc) != 0 && S.Size != 0) {
      if (Loaded != nullptr) {
        return Failed(Error, "more than one loaded section (the linker script puts everything in one)");
      }
      Loaded = &S;
    }
  }
  if (Loaded == nullptr || Loaded->Type != SectionProgBits) {
    return Failed(Error, "no loaded section with contents");
  }
  if (Loaded->Address % 0x10000 != PageSize) {
    return Failed(Error, "the loaded section is not one page past a 64 KiB boundary");
  }
  if (Loaded->Size > 0x7FFF0000u) {
    return Failed(Error, "a loaded section of more than 2 GiB");
  }
  const uint64_t ImageBase = Loaded->Address - PageSize;
  if (Entry < Loaded->Address || Entry - Loaded->Address >= Loaded->Size) {
    return Failed(Error, "the entry point is outside the loaded section");
  }

  // Base relocations, grouped by page.
  std::map<uint32_t, std::vector<uint16_t>> Pages;
  for (size_t I = 0; I < Sections.size(); I++) {
    const Section& S = Sections[I];
    if (S.Type != SectionRela || S.Info >= Sections.size() || &Sections[S.Info] != Loaded) {
      continue;
    }
    if (S.EntrySize != 24) {
      return Failed(Error, "relocation entries of an unexpected size");
    }
    for (uint64_t At = S.Offset; At + 24 <= S.Offset + S.Size; At += 24) {
      const uint64_t Where = Read<uint64_t>(Elf, At);
      const uint32_t Type = (uint32_t)Read<uint64_t>(Elf, At + 8);
      if (Type == Target->Absolute64) {
        if (Where < Loaded->Address || Loaded->Size < 8 || Where - Loaded->Address > Loaded->Size - 8) {
          return Failed(Error, "an absolute relocation outside the loaded section");
        }
        const uint32_t Rva = (uint32_t)(Where - ImageBase);
        Pages[Rva & ~(PageSize - 1)].push_back((uint16_t)(0xA000 | (Rva & (PageSize - 1))));  // DIR64
      } else if (Target->Independent.count(Type) == 0) {
        char Text[96];
        std::snprintf(Text, sizeof Text, "relocation type %u at 0x%llx would not hold once the image moves", Type,
                      (unsigned long long)Where);
        return Failed(Error, Text);
      }
    }
  }
  std::vector<uint8_t> Relocations;
  for (auto& [Page, Entries] : Pages) {
    if (Entries.size() % 2 != 0) {
      Entries.push_back(0);  // blocks are whole 32-bit words: an ABSOLUTE entry pads
    }
    const uint32_t BlockSize = (uint32_t)(8 + 2 * Entries.size());
    const size_t At = Relocations.size();
    Relocations.resize(At + BlockSize);
    Put<uint32_t>(Relocations, At, Page);
    Put<uint32_t>(Relocations, At + 4, BlockSize);
    std::memcpy(Relocations.data() + At + 8, Entries.data(), 2 * Entries.size());
  }

  const uint32_t RelocationsAt = (uint32_t)AlignUp(Loaded->Size, 8);
  const uint32_t ContentSize = RelocationsAt + (uint32_t)Relocations.size();
  const uint32_t RawSize = (uint32_t)AlignUp(ContentSize, FileAlignment);
  const uint32_t ImageSize = (uint32_t)AlignUp(PageSize + ContentSize, PageSize);
  Pe.assign(HeadersSize + RawSize, 0);
  std::memcpy(Pe.data() + HeadersSize, Elf.data() + Loaded->Offset, Loaded->Size);
  std::memcpy(Pe.data() + HeadersSize + RelocationsAt, Relocations.data(), Relocations.size());

  // MS-DOS header: the signature and where the PE header is.
  Pe[0] = 'M';
  Pe[1] = 'Z';
  constexpr uint32_t PeAt = 0x40;
  Put<uint32_t>(Pe, 0x3C, PeAt);
  std::memcpy(Pe.data() + PeAt, "PE\0\0", 4);
  // File header.
  const uint32_t FileHeader = PeAt + 4;
  Put<uint16_t>(Pe, FileHeader + 0, Target->Pe);
  Put<uint16_t>(Pe, FileHeader + 2, 1);        // sections
  Put<uint16_t>(Pe, FileHeader + 16, 240);     // optional header's size
  Put<uint16_t>(Pe, FileHeader + 18, 0x0022);  // executable, large-address aware
  // Optional header, PE32+.
  const uint32_t Optional = FileHeader + 20;
  Put<uint16_t>(Pe, Optional + 0, 0x020B);
  Put<uint32_t>(Pe, Optional + 4, RawSize);  // size of code
  Put<uint32_t>(Pe, Optional + 16, (uint32_t)(Entry - ImageBase));
  Put<uint32_t>(Pe, Optional + 20, PageSize);  // base of code
  Put<uint64_t>(Pe, Optional + 24, ImageBase);
  Put<uint32_t>(Pe, Optional + 32, PageSize);
  Put<uint32_t>(Pe, Optional + 36, FileAlignment);
  Put<uint32_t>(Pe, Optional + 56, ImageSize);
  Put<uint32_t>(Pe, Optional + 60, HeadersSize);
  Put<uint16_t>(Pe, Optional + 68, (uint16_t)Subsystem);
  Put<uint16_t>(Pe, Optional + 70, 0x0060);  // dynamic base, high-entropy addresses
  Put<uint64_t>(Pe, Optional + 72, 0x100000);
  Put<uint64_t>(Pe, Optional + 80, PageSize);
  Put<uint64_t>(Pe, Optional + 88, 0x100000);
  Put<uint64_t>(Pe, Optional + 96, PageSize);
  Put<uint32_t>(Pe, Optional + 108, 16);  // data directories
  const uint32_t BaseRelocationDirectory = Optional + 112 + 5 * 8;
  Put<uint32_t>(Pe, BaseRelocationDirectory, PageSize + RelocationsAt);
  Put<uint32_t>(Pe, BaseRelocationDirectory + 4, (uint32_t)Relocations.size());
  // The one section: code, constants, data and the relocations, readable, writable
  // and executable, as the linker script merged them.
  const uint32_t SectionHeader = Optional + 240;
  std::memcpy(Pe.data() + SectionHeader, ".text", 5);
  Put<uint32_t>(Pe, SectionHeader + 8, ContentSize);
  Put<uint32_t>(Pe, SectionHeader + 12, PageSize);
  Put<uint32_t>(Pe, SectionHeader + 16, RawSize);
  Put<uint32_t>(Pe, SectionHeader + 20, HeadersSize);
  Put<uint32_t>(Pe, SectionHeader + 36, 0xE0000060u);

  return true;
}
