/* convert text TEXT | convert bytes HEX: one conversion each way through the library. */
#include <devicepath/devicepath.h>
#include <stdio.h>
#include <string.h>

/* Encodes TEXT and prints it as uppercase hex when the first argument is "text"; any other word
   there takes HEX to bytes and prints their text. A wrong argument count exits with 2, a failed
   conversion with 1. */
int main(int argc, char **argv) {
  struct dp_error e;
  if (argc != 3) return 2;
  if (strcmp(argv[1], "text") == 0) {
    uint8_t *path;
    size_t size, i;
    if (dp_from_text(argv[2], (size_t)-1, 0, &path, &size, &e) < 0)
      return fprintf(stderr, "offset %zu: %s\n", e.offset, e.message), 1;
    for (i = 0; i < size; i++) printf("%02X", path[i]);
    printf("\n");
    dp_free(path);
  } else {
    uint8_t bytes[4096];
    size_t n = 0;
    char *text;
    unsigned byte;
    while (n < sizeof bytes && sscanf(argv[2] + 2 * n, "%2x", &byte) == 1) bytes[n++] = (uint8_t)byte;
    if (dp_to_text(bytes, n, 0, &text, &e) < 0) return fprintf(stderr, "offset %zu: %s\n", e.offset, e.message), 1;
    printf("%s\n", text);
    dp_free(text);
  }
  printf("libdevicepath %s\n", dp_version());
  return 0;
}
