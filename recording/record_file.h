// SPDX-License-Identifier: MIT
#pragma once
// The record file: created anew at Start, held (when a regular file) with an exclusive advisory
// lock while open, and written straight to the operating system so that a crash loses no line
// already written.

#include <string>

class CRecordFile {
  public:
    CRecordFile() = default;
    ~CRecordFile();
    CRecordFile(const CRecordFile&) = delete;
    CRecordFile& operator=(const CRecordFile&) = delete;

    // Creates or truncates `path`. Fails, touching nothing, when it cannot be opened for writing
    // or another writer holds its lock.
    bool Create(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }

    // Hands all of `text` to the operating system; errors (full disk, vanished file) are ignored.
    void Write(const std::string& text);

    void Close();

  private:
    int fd_ = -1;
};
