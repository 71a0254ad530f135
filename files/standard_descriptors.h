// SPDX-License-Identifier: MIT
#pragma once
// A program started with its standard input, output or error closed (`prog 1>&- 2>&-`, as some
// launchers do) would give those numbers to the next files it opens: the record file or the
// meter's serial line would then receive every warning meant for standard error.

#include <bitset>

// Called first by every program, before anything opens a file: opens /dev/null on each of
// descriptors 0, 1 and 2 that is closed, and tells which were (bit N for descriptor N). Ends the
// program (status 127) when /dev/null cannot be opened, since a file opened later would take the
// closed descriptor's place.
std::bitset<3> OpenClosedStandardDescriptors();
