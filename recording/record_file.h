// SPDX-License-Identifier: MIT
#pragma once
// The record file: created anew at Start, held (when a regular file) with an exclusive advisory
// lock while open, and written straight to the operating system so that a crash loses no line
// already written.

#include <sys/types.h>

#include <string>

class CRecordFile {
  public:
    CRecordFile() = default;
    ~CRecordFile();
    CRecordFile(const CRecordFile&) = delete;
    CRecordFile& operator=(const CRecordFile&) = delete;

    // Creates or truncates `path`. Fails, touching nothing, when it cannot be opened for writing,
    // another writer holds its lock, or the name holds U+FFFD: the mark a name gets where its bytes
    // could not be decoded, so recording under it would write to a file of another name.
    bool Create(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }

    // Hands all of `text` to the operating system; errors (full disk, vanished file, a pipe whose
    // reader left) are ignored. In a regular file the text lands whole or not at all: a write cut
    // short is taken back, so the next text does not continue a broken line.
    void Write(const std::string& text);

    void Close();

  private:
    void TakeBack(off_t start);

    int fd_ = -1;
    bool regular_ = false;
};
