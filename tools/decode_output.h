// SPDX-License-Identifier: MIT
#pragma once
// Standard output of the decoder: the first write that fails ends decoding.

// Watches the writes that go to standard output through stdio and keeps the reason of the first
// one that failed.
class CStandardOutput {
  public:
    // False when standard output is closed, or `closedAtStart` says it was before the program
    // put /dev/null in its place (standard_descriptors.h): output nobody can read is refused,
    // not thrown away in silence.
    bool Open(bool closedAtStart = false);
    // False once a write to standard output has failed.
    bool Intact();
    // Hands what stdio holds to the operating system, then as Intact.
    bool Flush();
    // The exit status after a failed write, 1, with one line on standard error saying why; a
    // pipe's reader that has gone away (EPIPE, or its Windows form) ends the run quietly, as for
    // other tools. A file, a device or a console never does.
    int FailureStatus() const;

  private:
    int error_ = 0;
    bool readerGone_ = false;
};
