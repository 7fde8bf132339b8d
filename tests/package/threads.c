/* Eight threads converting, walking and matching side by side, each checking its answers; run under
 * ThreadSanitizer on a build of the library's sources. */
#include <devicepath/devicepath.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

/* Takes each text through the library and back: to path bytes, to text again, into a load option
   and out of it, then through a node walk, two refused texts and target matching. The threads
   share these constant strings, while the results and the count of wrong answers belong to the
   thread that made them. Each thread returns its count through pthread_join, and main adds them
   up. The texts must be spelled exactly as the library prints them, because strcmp compares them. */
static const char *const texts[] = {"PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)",
                                    "HD(1,GPT,C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10,0x800,0x100000)/\\EFI\\x.efi",
                                    "Pci(0x1F,0x2),MAC(001122334455,0x1)", "Uri(http://example.invalid/boot)"};

/* The argument is the thread's number carried in the pointer, and the return value is a count
   carried the same way; neither may be dereferenced. */
static void *convert(void *arg) {
  long wrong = 0, round;
  for (round = 0; round < 300; round++) {
    /* Threads start on different texts: in round 0 thread 3 takes text 3, in round 1 text 0. */
    const char *text = texts[(round + (long)arg) % 4];
    uint8_t *path = NULL, *option = NULL;
    size_t size = 0, option_size = 0;
    char *back = NULL;
    struct dp_load_option *entry = NULL;
    /* The chain stops at its first failure, so no call gets an input that an earlier one did not
       produce. */
    if (dp_from_text(text, (size_t)-1, 0, &path, &size, NULL) != 0 || dp_to_text(path, size, 0, &back, NULL) != 0 ||
        strcmp(back, text) != 0 ||
        dp_load_option_build(1, "entry", path, size, NULL, 0, &option, &option_size, NULL) != 0 ||
        dp_load_option_parse(option, option_size, 0, &entry, NULL) != 0 || entry->file_path_list_size != size)
      wrong++;
    else {
      /* The walker's texts joined give the path's text; a bad parameter is detailed. */
      size_t at = 0, used = 0;
      char joined[256];
      struct dp_error_detail *detail = NULL;
      uint8_t *none = NULL;
      size_t none_size = 0;
      for (;;) {
        struct dp_node *node = NULL;
        size_t length;
        if (dp_path_node(path, size, at, 0, &node, NULL) != 0) {
          wrong++;
          break;
        }
        length = strlen(node->text);
        /* A text that does not fit is dropped, so the strcmp below fails instead of joined
           overflowing; the 2 covers a slash and the final NUL. */
        if (used + length + 2 > sizeof joined) length = 0;
        /* No slash goes next to the comma between instances or before an empty text:
           "Pci(0x1F,0x2)", "," and "MAC(...)" join as they are. */
        if (used != 0 && node->text[0] != ',' && node->text[0] != 0 && joined[used - 1] != ',') joined[used++] = '/';
        memcpy(joined + used, node->text, length);
        used += length;
        /* Read before the node is freed; 0 ends the walk. */
        at = node->next;
        dp_free(node);
        if (at == 0) break;
      }
      joined[used] = 0;
      if (strcmp(joined, text) != 0) wrong++;
      /* Parameters count from 1, so zz is the second. */
      if (dp_from_text_detailed("Pci(0x1F,zz)", (size_t)-1, 0, &none, &none_size, NULL, &detail) == 0 ||
          detail == NULL || detail->parameter != 2 || strcmp(detail->parameter_text, "zz") != 0)
        wrong++;
      dp_free(detail);
      /* Cleared so that the NULL check below cannot pass on the freed detail of the previous call. */
      detail = NULL;
      if (dp_node_from_text_detailed("Pci(0x1F,0x2,0x3)", (size_t)-1, 0, &none, &none_size, NULL, &detail) == 0 ||
          detail == NULL || detail->parameter != 3 || strcmp(detail->keyword, "Pci") != 0)
        wrong++;
      dp_free(detail);
      /* The path against itself, and the short form of the HD text against the full one. */
      if (dp_same_target(path, size, path, size, NULL) != DP_MATCH_EQUAL) wrong++;
      /* Text 1 is the one that starts at the HD node; the full path also differs in letter case. */
      if ((round + (long)arg) % 4 == 1) {
        none = NULL;
        if (dp_from_text("PciRoot(0x0)/HD(1,GPT,C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10,0x800,0x100000)/\\EFI\\X.EFI",
                         (size_t)-1, 0, &none, &none_size, NULL) != 0 ||
            dp_same_target(path, size, none, none_size, NULL) != DP_MATCH_SHORT_FORM)
          wrong++;
        dp_free(none);
      }
    }
    dp_free(entry);
    dp_free(option);
    dp_free(back);
    dp_free(path);
  }
  return (void *)wrong;
}

int main(void) {
  pthread_t threads[8];
  long i, wrong = 0;
  for (i = 0; i < 8; i++)
    if (pthread_create(&threads[i], NULL, convert, (void *)i) != 0) return 1;
  for (i = 0; i < 8; i++) {
    void *result;
    pthread_join(threads[i], &result);
    wrong += (long)result;
  }
  /* 2400 is 8 threads times 300 rounds; one round can add several wrong answers. */
  printf("threads: %ld wrong answers of 2400\n", wrong);
  return wrong != 0;
}
