// SPDX-License-Identifier: MIT
#include "files/large_blocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    // Fixed, the threshold is no longer raised. At 1 MB the chart's images (2 to 4 MB at
    // 1280 x 800) are mapped and unmapped at each paint, some 2 ms of a step; anything smaller
    // stays in the heap as before.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}
