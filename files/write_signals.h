// SPDX-License-Identifier: MIT
#pragma once
// Called first by every program: a pipe whose reader has gone (SIGPIPE) and a file that reached
// the size limit (SIGXFSZ, `ulimit -f`) would end the program in the middle of a write. Ignored,
// the write fails instead (EPIPE, EFBIG) and is handled like a full disk.

void IgnoreWriteSignals();
