// SPDX-License-Identifier: MIT
#pragma once
// A broken check ends the run with its reason, so libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

inline void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}
