// The heap allocations that the strict parameter check makes over the node corpus,
// each text read as written, in the UEFI form and in efibootmgr's dialect. A text the
// check passes costs none; a refusal builds its message, and a text with blanks to
// trim builds the parser's text, so those are left out.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "bench/Corpus.h"
#include "platform/HostBootServices.h"
#include "tools/reader/StrictGrammar.h"

namespace {
unsigned long Allocations = 0;
}  // namespace

void* operator new(size_t Size) {
  Allocations++;
  if (void* P = std::malloc(Size == 0 ? 1 : Size)) {
    return P;
  }
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, size_t) noexcept { std::free(P); }

int main() {
  HostInstallBootServices();
  std::vector<CorpusEntry> Corpus = LoadCorpus();
  unsigned long Counted = 0;
  unsigned long Checked = 0;
  for (const CorpusEntry& E : Corpus) {
    for (bool Efibootmgr : {false, true}) {
      unsigned long Before = Allocations;
      ParamCheck Check = CheckParameters(E.Row, E.Params, Efibootmgr);
      unsigned long Made = Allocations - Before;
      if (Check.Ok && !Check.Rewritten) {
        Counted += Made;
        Checked++;
      }
    }
  }
  std::printf("%lu %lu\n", Counted, Checked);
  return 0;
}
