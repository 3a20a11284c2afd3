#pragma once
// What the fuzz targets share: a failed property stops the run as a crash, with the reason.
#include <cstdio>
#include <cstdlib>

#define ZUMI_FUZZ_CHECK(condition)                                                          \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)
