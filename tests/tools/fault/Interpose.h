// What the preloaded test doubles share: the next definition of a call they stand in
// front of, and the mode argument of open.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>

template <typename Function>
Function Real(const char* Name) {
  return (Function)dlsym(RTLD_NEXT, Name);
}

// Declares Mode, open's third argument when Flags say it is there, else 0; in a
// function whose last named parameter is Flags.
#define OPEN_MODE_ARGUMENT(Flags, Mode)  \
  mode_t Mode = 0;                       \
  if ((Flags) & (O_CREAT | O_TMPFILE)) { \
    va_list Args;                        \
    va_start(Args, Flags);               \
    Mode = (mode_t)va_arg(Args, int);    \
    va_end(Args);                        \
  }

// open64 as the double's own open.
#define OPEN64_AS_OPEN                           \
  int open64(const char* Path, int Flags, ...) { \
    OPEN_MODE_ARGUMENT(Flags, Mode)              \
    return open(Path, Flags, Mode);              \
  }
