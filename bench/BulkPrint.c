/* A plain bulk printer on the C API, the floor that devpath print --lines is measured
 * against in bench/report: each line of standard input is a path's hex, and its text
 * goes to standard output, a line for a line ("error" for a path that does not print).
 * No notes, no read-back check, no escapes. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "devicepath/devicepath.h"

static int Digit(char C) {
  if (C >= '0' && C <= '9') {
    return C - '0';
  }
  if (C >= 'a' && C <= 'f') {
    return C - 'a' + 10;
  }
  if (C >= 'A' && C <= 'F') {
    return C - 'A' + 10;
  }
  return -1;
}

int main(void) {
  char* Line = NULL;
  size_t Room = 0;
  ssize_t Got;
  uint8_t* Bytes = NULL;
  size_t BytesRoom = 0;
  while ((Got = getline(&Line, &Room, stdin)) >= 0) {
    size_t Length = (size_t)Got;
    while (Length > 0 && (Line[Length - 1] == '\n' || Line[Length - 1] == '\r')) {
      Length--;
    }
    if (Length / 2 > BytesRoom) {
      BytesRoom = Length / 2;
      Bytes = realloc(Bytes, BytesRoom);
      if (Bytes == NULL) {
        return 1;
      }
    }
    size_t Count = 0;
    int Bad = Length % 2 != 0;
    for (size_t I = 0; I + 1 < Length && !Bad; I += 2) {
      int High = Digit(Line[I]);
      int Low = Digit(Line[I + 1]);
      Bad = High < 0 || Low < 0;
      Bytes[Count++] = (uint8_t)(High << 4 | Low);
    }
    char* Text = NULL;
    if (Bad || dp_to_text(Bytes, Count, 0, &Text, NULL) != 0) {
      fputs("error\n", stdout);
      continue;
    }
    fputs(Text, stdout);
    fputc('\n', stdout);
    dp_free(Text);
  }
  free(Line);
  free(Bytes);
  return 0;
}
