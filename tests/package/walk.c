/* walk HEX: each node of a path, then the fault that stopped the walk, if any.
 * read TEXT: the text to bytes, or the reader's detail of why not.
 * same "TEXT TEXT": whether the two paths mean the same boot target (enum dp_match). */
#include <devicepath/devicepath.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
  struct dp_error e;
  if (argc != 3) return 2;
  if (strcmp(argv[1], "read") == 0) {
    uint8_t *path;
    size_t size, i;
    struct dp_error_detail *d = NULL;
    if (dp_from_text_detailed(argv[2], (size_t)-1, 0, &path, &size, &e, &d) != 0) {
      if (d == NULL) return fprintf(stderr, "offset %zu: %s\n", e.offset, e.message), 1;
      printf("offset %zu: %s\n", d->offset, d->message);
      if (d->parameter != 0)
        printf("%s parameter %zu \"%s\": expected %s\n", d->keyword, d->parameter, d->parameter_text, d->expected);
      dp_free(d);
      return 1;
    }
    for (i = 0; i < size; i++) printf("%02X", path[i]);
    printf("\n");
    dp_free(path);
  } else if (strcmp(argv[1], "same") == 0) {
    uint8_t *a, *b;
    size_t a_size, b_size;
    int match;
    const char *split = strchr(argv[2], ' ');
    if (split == NULL || dp_from_text(argv[2], (size_t)(split - argv[2]), 0, &a, &a_size, &e) != 0) return 2;
    if (dp_from_text(split + 1, (size_t)-1, 0, &b, &b_size, &e) != 0) return dp_free(a), 2;
    match = dp_same_target(a, a_size, b, b_size, &e);
    printf("%d\n", match);
    dp_free(a);
    dp_free(b);
  } else {
    static uint8_t bytes[4096];
    size_t n = 0, at = 0;
    unsigned byte;
    while (n < sizeof bytes && sscanf(argv[2] + 2 * n, "%2x", &byte) == 1) bytes[n++] = (uint8_t)byte;
    for (;;) {
      struct dp_node *node;
      if (dp_path_node(bytes, n, at, 0, &node, &e) != 0)
        return printf("offset %zu: %s (%d)\n", e.offset, e.message, e.code), 1;
      printf("%zu %02X %02X %u %s: %s\n", node->offset, node->type, node->subtype, node->length, node->kind,
             node->text);
      at = node->next;
      dp_free(node);
      if (at == 0) break;
    }
  }
  return 0;
}
