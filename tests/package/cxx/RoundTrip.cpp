// roundtrip TEXT: the text to bytes and back, through the installed library.
#include <devicepath/devicepath.h>

#include <cstdio>
#include <memory>
#include <string>

// Feeds the bytes from the first conversion straight into the second and prints their count with
// the resulting text. Either failure reports its offset and exits with 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    return 2;
  }
  uint8_t* Path = nullptr;
  size_t Size = 0;
  dp_error Error{};
  if (dp_from_text(argv[1], std::string(argv[1]).size(), 0, &Path, &Size, &Error) != 0) {
    std::fprintf(stderr, "offset %zu: %s\n", Error.offset, Error.message);
    return 1;
  }
  // Owns the bytes from here on, so the early return below releases them too.
  std::unique_ptr<uint8_t, void (*)(void*)> Bytes(Path, dp_free);
  char* Text = nullptr;
  if (dp_to_text(Bytes.get(), Size, DP_NO_SHORTCUTS, &Text, &Error) != 0) {
    std::fprintf(stderr, "offset %zu: %s\n", Error.offset, Error.message);
    return 1;
  }
  std::printf("%zu bytes: %s\n", Size, Text);
  dp_free(Text);
  return 0;
}
