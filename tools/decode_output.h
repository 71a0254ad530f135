// SPDX-License-Identifier: MIT
#pragma once
// Standard output of the decoder: the first write that fails ends decoding.

// Watches the writes that go to standard output through stdio and keeps the reason of the first
// one that failed.
class CStandardOutput {
  public:
    // False when standard output is closed. Checked before anything else is opened: the next
    // file or device opened would take its number, and the output would go there.
    bool Open();
    // False once a write to standard output has failed.
    bool Intact();
    // Hands what stdio holds to the operating system, then as Intact.
    bool Flush();
    // The exit status after a failed write, 1, with one line on standard error saying why; a
    // reader that has gone away (EPIPE) ends the run quietly, as for other tools.
    int FailureStatus() const;

  private:
    int error_ = 0;
};
