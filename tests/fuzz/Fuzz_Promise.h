#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the fuzzer on a promise the code under test broke, naming it: libFuzzer keeps the input
// that did it.
inline void Require(bool Holds, const char* What)
{
  if (!Holds)
  {
    std::fprintf(stderr, "broken promise: %s\n", What);
    std::abort();
  }
}
