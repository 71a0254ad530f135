// SPDX-License-Identifier: MIT
#pragma once
// Called at the start of the window: images of the chart's size (a few megabytes each, made at a
// paint and freed after it) are given back to the system when freed. By default glibc raises its
// threshold for such blocks to the largest one freed, and from then on keeps them in its heap, so
// the window's memory stays megabytes higher than what it uses. Nothing where the C library is
// not glibc.

void ReturnLargeBlocksWhenFreed();
