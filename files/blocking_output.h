// SPDX-License-Identifier: MIT
#pragma once
// A standard output that whoever started the program left non-blocking (some runtimes do so with
// the pipes they hand their children) refuses a write with EAGAIN as soon as its pipe is full,
// although the reader is only slow. Made blocking, the output waits for its reader instead.

void LetOutputWaitForItsReader(int fd);
