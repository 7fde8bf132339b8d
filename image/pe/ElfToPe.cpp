// elf-to-pe: turns an ELF executable linked with image/pe/Image.ld into a PE32+ UEFI
// image (image/pe/ElfToPe.h).
//
//   elf-to-pe --subsystem N IN.elf OUT.efi
#include "image/pe/ElfToPe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    std::fprintf(stderr, "elf-to-pe: %s: cannot be read\n", In.c_str());
    return 1;
  }
  const std::vector<uint8_t> Elf((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> Pe;
  std::string Error;
  if (!ConvertElfToPe(Elf, (unsigned)Subsystem, &Pe, &Error)) {
    std::fprintf(stderr, "elf-to-pe: %s: %s\n", In.c_str(), Error.c_str());
    return 1;
  }
  const std::string Temporary = Out + ".tmp";
  std::ofstream Written(Temporary, std::ios::binary | std::ios::trunc);
  Written.write((const char*)Pe.data(), (std::streamsize)Pe.size());
  Written.close();
  if (!Written || std::rename(Temporary.c_str(), Out.c_str()) != 0) {
    std::remove(Temporary.c_str());
    std::fprintf(stderr, "elf-to-pe: %s: cannot be written\n", Out.c_str());
    return 1;
  }
  return 0;
}
