#pragma once
// A property a fuzz target checks: when it does not hold, the target
// names it and aborts, so libFuzzer keeps the input as a crash.

#include <cstdio>
#include <cstdlib>

namespace zentrova::fuzz {

inline void Expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

}  // namespace zentrova::fuzz
