/* Prints the description and device path of a boot entry as efivarfs holds it. */
#include <devicepath/devicepath.h>
#include <stdio.h>

int main(int argc, char **argv) {
  static uint8_t data[65536];
  FILE *f = argc == 2 ? fopen(argv[1], "rb") : NULL;
  size_t size = f ? fread(data, 1, sizeof data, f) : 0; /* 4 attribute bytes, then the entry */
  struct dp_load_option *entry = NULL;
  char *path = NULL;
  struct dp_error e = {0};
  int rc = size < 4 ? -1 : dp_load_option_parse(data + 4, size - 4, 0, &entry, &e);
  if (rc == 0) rc = dp_to_text(entry->file_path_list, entry->file_path_list_size, 0, &path, &e);
  if (rc == 0) printf("%s: %s\n", entry->description, path);
  else fprintf(stderr, "boot-entry: %s (offset %zu)\n", size < 4 ? "cannot read the entry" : e.message, e.offset);
  if (f) fclose(f);
  dp_free(path);
  dp_free(entry);
  return rc != 0;
}
