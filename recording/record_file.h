// SPDX-License-Identifier: MIT
#pragma once
// The record file: created anew at Start, held for exclusive use while open (an advisory lock on
// a regular file on POSIX, no sharing at all on Windows), and written straight to the operating
// system so that a crash loses no line already written.

#include <string>

#if !defined(_WIN32)
#include <sys/types.h>
#endif

class CRecordFile {
  public:
    CRecordFile();
    ~CRecordFile();
    CRecordFile(const CRecordFile&) = delete;
    CRecordFile& operator=(const CRecordFile&) = delete;

    // Creates or truncates `path` (UTF-8), having first kept what it held as NAME.bak
    // (record_backup.h). Fails, touching nothing, when it cannot be opened for writing, another
    // writer holds it, its contents cannot be kept, or the name is not recordable (record_name.h).
    bool Create(const std::string& path);
    bool IsOpen() const;
    // Why the last Create failed, one sentence ("Could not create /x/rec.txt: No such file or
    // directory."); empty after one that succeeded.
    const std::string& Failure() const { return failure_; }

    // Hands all of `text` to the operating system; errors (full disk, vanished file, a pipe whose
    // reader left) are ignored. In a regular file the text lands whole or not at all: a write cut
    // short is taken back, so the next text does not continue a broken line.
    void Write(const std::string& text);

    void Close();

  private:
    std::string failure_;
#if defined(_WIN32)
    void* handle_;  // the file's HANDLE, INVALID_HANDLE_VALUE when none is open
    bool disk_ = false;
#else
    void TakeBack(off_t start);

    int fd_ = -1;
    bool regular_ = false;
#endif
};
