#pragma once

// What the fuzz targets share: a check that stops the run with the failing input kept (libFuzzer
// saves the input of any abort), in the replay build as in the fuzzing one.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
