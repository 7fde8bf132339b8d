// The C API's cost against the core's, for bench/report: each path of the boot-entry
// corpus converted REPEAT times, only the conversions counted under callgrind
// (bench/Measure.h), with the pool the library installs for itself (malloc and free).
//
//   api_figures api-to-text|core-to-text|api-from-text|core-from-text REPEAT
//
// The API's calls take and give UTF-8 and check their arguments; the core's take and
// give UTF-16 and a pool block. dp_from_text reads strictly, as it does by default.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "devicepath/core/Pool.h"
#include "include/devicepath/devicepath.h"
#include "path/DevicePath.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

int main(int argc, char** argv) {
  const std::string Mode = argc == 3 ? argv[1] : "";
  if (Mode != "api-to-text" && Mode != "core-to-text" && Mode != "api-from-text" && Mode != "core-from-text") {
    std::fprintf(stderr, "usage: api_figures api-to-text|core-to-text|api-from-text|core-from-text REPEAT\n");
    return 2;
  }
  const int Repeat = std::atoi(argv[2]);
  std::vector<std::u16string> Wide = LoadBootPaths();
  std::vector<std::string> Narrowed;
  std::vector<std::vector<uint8_t>> Bytes;
  for (const std::u16string& Text : Wide) {
    Narrowed.push_back(Narrow(Text.c_str(), Text.size()));
    uint8_t* Path = nullptr;
    size_t Size = 0;
    if (dp_from_text(Narrowed.back().c_str(), Narrowed.back().size(), 0, &Path, &Size, nullptr) != 0) {
      std::fprintf(stderr, "api_figures: a boot path does not parse: %s\n", Narrowed.back().c_str());
      return 1;
    }
    Bytes.emplace_back(Path, Path + Size);
    dp_free(Path);
  }
  uint64_t Paths = 0;
  bool Failed = false;
  for (int R = 0; R < Repeat; R++) {
    for (size_t I = 0; I < Wide.size(); I++) {
      void* Made = nullptr;
      CALLGRIND_TOGGLE_COLLECT;
      if (Mode == "api-to-text") {
        Failed |= dp_to_text(Bytes[I].data(), Bytes[I].size(), 0, (char**)&Made, nullptr) != 0;
      } else if (Mode == "core-to-text") {
        Failed |= EFI_ERROR(DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes[I].data(), Bytes[I].size(), 0, 1,
                                             (CHAR16**)&Made, nullptr));
      } else if (Mode == "api-from-text") {
        size_t Size = 0;
        Failed |= dp_from_text(Narrowed[I].c_str(), Narrowed[I].size(), 0, (uint8_t**)&Made, &Size, nullptr) != 0;
      } else {
        uint64_t Size = 0;
        Failed |= EFI_ERROR(DevicePathFromText(Wide[I].c_str(), (EFI_DEVICE_PATH_PROTOCOL**)&Made, &Size, nullptr));
      }
      CALLGRIND_TOGGLE_COLLECT;
      dp_free(Made);
      Paths++;
    }
  }
  if (Failed) {
    std::fprintf(stderr, "api_figures: a conversion failed\n");
    return 1;
  }
  std::printf("%s %llu paths\n", Mode.c_str(), (unsigned long long)Paths);
  return 0;
}
