// Writes the seed corpora of the fuzz targets from the node texts of seeds/nodes.txt.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/parsers/Parsers.h"
#include "platform/HostBootServices.h"
#include "tests/support/DiskImages.h"

// Replaces a file of the same name. The directory must already exist, since ofstream creates none,
// and binary mode keeps 0x0A bytes from being translated on hosts that do so.
static void WriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream Out(Path, std::ios::binary);
  Out.write((const char*)Bytes.data(), (std::streamsize)Bytes.size());
}

// The partition target's seeds: its two header bytes (number; sector size, CRC32s resealed), then
// small disks of each kind with entry arrays of four entries.
static void WritePartitionSeeds(const std::string& Dir) {
  using namespace diskimages;
  struct Seed {
    const char* Name;
    uint8_t Number;
    uint8_t SectorShift;
    std::vector<uint8_t> Disk;
  };
  std::vector<uint8_t> BackupOnly = GptDisk({512, 16, 128, 4, {{2, 3, 12}}});
  // Sector 1 of a 512-byte-sector disk holds the primary GPT header; zeroing it leaves the copy at
  // the end of the disk as the one to find.
  std::memset(&BackupOnly[512], 0, 512);
  std::vector<uint8_t> Wide = GptDisk({512, 16, 256, 4, {{4, 5, 10}}});
  const Seed Seeds[] = {
      {"gpt-512", 1, 0x60, GptDisk({512, 16, 128, 4, {{1, 3, 10}, {2, 11, 13}}})},
      {"gpt-4096", 2, 0x63, GptDisk({4096, 8, 128, 4, {{1, 3, 4}, {2, 5, 5}}})},
      {"gpt-256-byte-entries", 4, 0x60, Wide},
      {"gpt-backup-only", 2, 0x60, BackupOnly},
      {"mbr", 2, 0x60, MbrDisk(0x12345678, {{0x83, 1, 4}, {0x0C, 5, 10}}, 16)},
  };
  for (const Seed& S : Seeds) {
    std::vector<uint8_t> Bytes{S.Number, S.SectorShift};
    Bytes.insert(Bytes.end(), S.Disk.begin(), S.Disk.end());
    WriteFile(Dir + "/partitions/seed-" + S.Name, Bytes);
  }
  std::printf("%zu partition seeds\n", sizeof(Seeds) / sizeof(Seeds[0]));
}

int main(int argc, char** argv) {
  // Tested before the general form, which also has three arguments and would take the option for
  // the name of the node file.
  if (argc == 3 && std::strcmp(argv[1], "--partitions") == 0) {
    WritePartitionSeeds(argv[2]);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds NODES.txt CORPUS-DIR\n       make_seeds --partitions CORPUS-DIR\n");
    return 2;
  }
  // Must come before the parsers run, because the nodes they return are pool blocks, released
  // below with PoolFree.
  HostInstallBootServices();
  std::ifstream In(argv[1]);
  std::string Dir = argv[2];
  std::string Line;
  int N = 0;
  while (std::getline(In, Line)) {
    if (Line.empty()) {
      continue;
    }
    // Blank lines are not counted, so they do not shift the seed numbers; a node text inserted in
    // the middle renumbers those after it.
    N++;
    std::vector<uint8_t> Text(Line.begin(), Line.end());
    std::string Name = "/seed-" + std::to_string(N);
    WriteFile(Dir + "/parsers" + Name, Text);
    WriteFile(Dir + "/paths" + Name, Text);
    size_t Open = Line.find('(');
    // Takes what lies between the first parenthesis and the last character of the line, which must
    // be the closing one. For "Pci(0x1,0x0)" Open is 3 and the size 12, so 7 characters from index
    // 4 give "0x1,0x0".
    std::string Params = Open == std::string::npos ? "" : Line.substr(Open + 1, Line.size() - Open - 2);
    WriteFile(Dir + "/scanners" + Name, std::vector<uint8_t>(Params.begin(), Params.end()));

    // Without a parenthesis the keyword is empty rather than the whole line.
    std::u16string Keyword(Line.begin(), Line.begin() + (long)(Open == std::string::npos ? 0 : Open));
    std::vector<CHAR16> Param(Params.begin(), Params.end());
    // The parser gets only a pointer, so the text needs its own terminator.
    Param.push_back(0);
    const NodeParserRow* Row = FindNodeParser(Keyword.data(), Keyword.size());
    EFI_DEVICE_PATH_PROTOCOL* Node = Row == nullptr ? nullptr : Row->Parser(Param.data());
    if (Node != nullptr) {
      const uint8_t* NodeStart = (const uint8_t*)Node;
      // No flag, then each of the three low bits alone; the flag byte goes ahead of the node's
      // bytes.
      for (uint8_t Flags : {0, 1, 2, 4}) {
        std::vector<uint8_t> Bytes{Flags};
        Bytes.insert(Bytes.end(), NodeStart, NodeStart + NodeLength(Node));
        WriteFile(Dir + "/printers" + Name + "-" + std::to_string(Flags), Bytes);
      }
      // The node as a binary path, and with its first allocation refused.
      std::vector<uint8_t> Path{'B', 0};
      Path.insert(Path.end(), NodeStart, NodeStart + NodeLength(Node));
      // An end-entire node of Length 4 closes the single node into a complete path.
      Path.insert(Path.end(), {0x7F, 0xFF, 0x04, 0x00});
      WriteFile(Dir + "/paths" + Name + "-binary", Path);
      // The prefix that TakePoolFailure reads: 0xFE, then 1 for the first allocation. It has to
      // stand before the 'B', as the targets strip it before reading anything else.
      Path.insert(Path.begin(), {0xFE, 0x01});
      WriteFile(Dir + "/paths" + Name + "-binary-refused", Path);
      // NodeStart points into this block, so it is released only after the last copy from it.
      PoolFree(Node);
    }
    // Outside the branch above, so lines with no parser or a rejected node get a refused seed as
    // well.
    std::vector<uint8_t> Refused{0xFE, 0x01};
    Refused.insert(Refused.end(), Text.begin(), Text.end());
    WriteFile(Dir + "/parsers" + Name + "-refused", Refused);
  }
  const char* Formats[] = {"Pci(0x%x,0x%x)",
                           "%d",
                           "%5d|%-5d|%05d|%5.3d",
                           "%+d % d %u %x %lx",
                           "%,d %,09d",
                           "%ld",
                           "%08X %p %016p",
                           "%.0d %c %5c",
                           "%a %.3a %.5a %s",
                           "%% %5% %q",
                           "a\nb\r\nc\rd",
                           "%g %-40g %.8g",
                           "%t",
                           "%r",
                           "%3",
                           "%*d %.*a",
                           "HD(%d,%s,%g,0x%lx,0x%lx)"};
  int F = 0;
  for (const char* Format : Formats) {
    F++;
    // Mode 3 has bit 0 set, which writes each character as two bytes, low byte first: 'P' becomes
    // 0x50 0x00. Mode 0 keeps one byte per character.
    for (uint8_t Mode : {0, 3}) {
      // No argument region: every slot gets 0, an empty string or sixteen zero bytes.
      std::vector<uint8_t> Bytes{Mode, 0xF0, 0};
      for (const char* P = Format; *P; P++) {
        Bytes.push_back((uint8_t)*P);
        if (Mode & 1) {
          Bytes.push_back(0);
        }
      }
      WriteFile(Dir + "/format/seed-" + std::to_string(F) + "-" + std::to_string(Mode), Bytes);
    }
  }
  // Formats with argument regions: a 64-bit minimum and a negative 32-bit value, an
  // unterminated string that the precision stops, a null string and GUID, a wide string.
  struct WithArguments {
    std::vector<uint8_t> Region;
    const char* Format;
  };
  const WithArguments Seeded[] = {
      {{0xC0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x45}, "%ld %d"},
      {{0x43, 'a', 'b', 'c'}, "%.3a|"},
      {{0xFF, 0xFF}, "%a %g"},
      {{0x02, 'h', 0, 'i', 0, 0x8B}, "%-5s %*d"},
  };
  for (const WithArguments& Seed : Seeded) {
    // Numbering goes on from the plain formats, so these become seed-18 to seed-21, without a mode
    // suffix.
    F++;
    // The third byte is the region's length, 10 for the first seed, so a region may hold at most
    // 255 bytes. The format follows it directly, without its NUL.
    std::vector<uint8_t> Bytes{0, 0xF0, (uint8_t)Seed.Region.size()};
    Bytes.insert(Bytes.end(), Seed.Region.begin(), Seed.Region.end());
    Bytes.insert(Bytes.end(), Seed.Format, Seed.Format + std::strlen(Seed.Format));
    WriteFile(Dir + "/format/seed-" + std::to_string(F), Bytes);
  }
  // F counts formats, not files: the 17 plain ones are written in two modes and the 4 with
  // arguments once, so 21 is printed for 38 files.
  std::printf("%d node seeds, %d format seeds\n", N, F);
  return 0;
}
