// What the preloaded test doubles share: the next definition of a call they stand in
// front of.
#pragma once

#include <dlfcn.h>

template <typename Function>
Function Real(const char* Name) {
  return (Function)dlsym(RTLD_NEXT, Name);
}
