// elf-to-pe: turns an ELF executable that ld.lld linked with image/pe/Image.ld into a
// PE32+ UEFI image, for the targets whose COFF toolchain cannot make the image small
// enough (AArch64: no machine outliner and no tiny code model there) or has none.
//
//   elf-to-pe --subsystem N IN.elf OUT.efi
//
// The ELF holds one loaded section, one page past the image's base, linked with
// --emit-relocs: its 64-bit absolute relocations become the image's base relocations,
// written after the section's bytes in the same PE section, so that the image has one
// section and one file alignment's rounding. A relocation that is neither 64-bit
// absolute nor position-independent is refused: the image would not be relocatable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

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

const Machine Machines[] = {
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
T Read(const std::vector<uint8_t>& Bytes, uint64_t Offset) {
  T Value{};
  std::memcpy(&Value, Bytes.data() + Offset, sizeof(T));
  return Value;
}

template <typename T>
void Put(std::vector<uint8_t>& Bytes, uint64_t Offset, T Value) {
  std::memcpy(Bytes.data() + Offset, &Value, sizeof(T));
}

uint64_t AlignUp(uint64_t Value, uint64_t Alignment) { return (Value + Alignment - 1) / Alignment * Alignment; }

struct Section {
  uint32_t Type;
  uint64_t Flags;
  uint64_t Address;
  uint64_t Offset;
  uint64_t Size;
  uint32_t Info;
  uint64_t EntrySize;
};

int Fail(const std::string& Path, const std::string& What) {
  std::fprintf(stderr, "elf-to-pe: %s: %s\n", Path.c_str(), What.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[1], "--subsystem") != 0) {
    std::fprintf(stderr, "usage: elf-to-pe --subsystem N IN.elf OUT.efi\n");
    return 2;
  }
  const unsigned long Subsystem = std::strtoul(argv[2], nullptr, 10);
  const std::string In = argv[3];
  const std::string Out = argv[4];
  if (Subsystem < 10 || Subsystem > 13) {
    std::fprintf(stderr, "elf-to-pe: subsystem %s is no UEFI subsystem (10 to 13)\n", argv[2]);
    return 2;
  }

  std::ifstream File(In, std::ios::binary);
  if (!File) {
    return Fail(In, "cannot be read");
  }
  const std::vector<uint8_t> Elf((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  if (Elf.size() < 64 ||
      std::memcmp(Elf.data(),
                  "\x7f"
                  "ELF",
                  4) != 0 ||
      Elf[4] != 2 || Elf[5] != 1) {
    return Fail(In, "not a little-endian 64-bit ELF file");
  }
  const uint16_t ElfMachine = Read<uint16_t>(Elf, 18);
  const Machine* Target = nullptr;
  for (const Machine& M : Machines) {
    if (M.Elf == ElfMachine) {
      Target = &M;
    }
  }
  if (Target == nullptr) {
    return Fail(In, "machine " + std::to_string(ElfMachine) + " has no PE32+ counterpart here");
  }
  const uint64_t Entry = Read<uint64_t>(Elf, 24);
  const uint64_t SectionTable = Read<uint64_t>(Elf, 40);
  const uint16_t SectionEntrySize = Read<uint16_t>(Elf, 58);
  const uint16_t SectionCount = Read<uint16_t>(Elf, 60);
  if (SectionEntrySize != 64 || SectionTable > Elf.size() || (Elf.size() - SectionTable) / 64 < SectionCount) {
    return Fail(In, "section table out of the file");
  }
  std::vector<Section> Sections;
  for (uint16_t I = 0; I < SectionCount; I++) {
    const uint64_t At = SectionTable + 64u * I;
    Section S{Read<uint32_t>(Elf, At + 4),  Read<uint64_t>(Elf, At + 8),  Read<uint64_t>(Elf, At + 16),
              Read<uint64_t>(Elf, At + 24), Read<uint64_t>(Elf, At + 32), Read<uint32_t>(Elf, At + 44),
              Read<uint64_t>(Elf, At + 56)};
    if (S.Type != SectionNoBits && (S.Offset > Elf.size() || Elf.size() - S.Offset < S.Size)) {
      return Fail(In, "section " + std::to_string(I) + " out of the file");
    }
    Sections.push_back(S);
  }

  // The one loaded section.
  const Section* Loaded = nullptr;
  for (const Section& S : Sections) {
    if ((S.Flags & SectionAlloc) != 0 && S.Size != 0) {
      if (Loaded != nullptr) {
        return Fail(In, "more than one loaded section (the linker script puts everything in one)");
      }
      Loaded = &S;
    }
  }
  if (Loaded == nullptr || Loaded->Type != SectionProgBits) {
    return Fail(In, "no loaded section with contents");
  }
  if (Loaded->Address % 0x10000 != PageSize) {
    return Fail(In, "the loaded section is not one page past a 64 KiB boundary");
  }
  const uint64_t ImageBase = Loaded->Address - PageSize;
  if (Entry < Loaded->Address || Entry - Loaded->Address >= Loaded->Size) {
    return Fail(In, "the entry point is outside the loaded section");
  }

  // Base relocations, grouped by page.
  std::map<uint32_t, std::vector<uint16_t>> Pages;
  for (size_t I = 0; I < Sections.size(); I++) {
    const Section& S = Sections[I];
    if (S.Type != SectionRela || S.Info >= Sections.size() || &Sections[S.Info] != Loaded) {
      continue;
    }
    if (S.EntrySize != 24) {
      return Fail(In, "relocation entries of an unexpected size");
    }
    for (uint64_t At = S.Offset; At < S.Offset + S.Size; At += 24) {
      const uint64_t Where = Read<uint64_t>(Elf, At);
      const uint32_t Type = (uint32_t)Read<uint64_t>(Elf, At + 8);
      if (Type == Target->Absolute64) {
        if (Where < Loaded->Address || Where - Loaded->Address > Loaded->Size - 8) {
          return Fail(In, "an absolute relocation outside the loaded section");
        }
        const uint32_t Rva = (uint32_t)(Where - ImageBase);
        Pages[Rva & ~(PageSize - 1)].push_back((uint16_t)(0xA000 | (Rva & (PageSize - 1))));  // DIR64
      } else if (Target->Independent.count(Type) == 0) {
        char Text[96];
        std::snprintf(Text, sizeof Text, "relocation type %u at 0x%llx would not hold once the image moves", Type,
                      (unsigned long long)Where);
        return Fail(In, Text);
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
  std::vector<uint8_t> Pe(HeadersSize + RawSize, 0);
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

  const std::string Temporary = Out + ".tmp";
  std::ofstream Written(Temporary, std::ios::binary | std::ios::trunc);
  Written.write((const char*)Pe.data(), (std::streamsize)Pe.size());
  Written.close();
  if (!Written || std::rename(Temporary.c_str(), Out.c_str()) != 0) {
    std::remove(Temporary.c_str());
    return Fail(Out, "cannot be written");
  }
  return 0;
}
