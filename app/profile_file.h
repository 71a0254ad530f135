// SPDX-License-Identifier: MIT
#pragma once
// The profile on Linux: an INI file read and written with QSettings, the entries in one section
// (kProfileSection unless another is named).

#include <QString>
#include <cstdint>
#include <memory>

#include "settings/profile.h"
#include "settings/profile_names.h"

class QSettings;

// The profile is named after the running program's application name.
QString ProfileApplicationName();

// The profile file: <application name>.conf in the configuration folder (ConfigFolder), beside the
// port links.
QString ProfilePath();

// A profile file larger than this is not read and not replaced.
inline constexpr long long kProfileSizeLimit = 1024LL * 1024;

// The file is looked at when it is opened, at the first read or write after Close. One that is not
// a regular file (a named pipe, a folder, a device) or is larger than kProfileSizeLimit counts as
// missing: every entry reads as its fallback, and writes leave the file as it is. A missing file
// reads as empty; the first Close after a write makes it, and its folder.
class CProfileFile final : public IProfile {
  public:
    CProfileFile();  // at ProfilePath()
    explicit CProfileFile(QString path, const char* section = kProfileSection);
    ~CProfileFile() override;
    CProfileFile(const CProfileFile&) = delete;
    CProfileFile& operator=(const CProfileFile&) = delete;

    std::string ReadString(std::string_view entry, const std::string& fallback) override;
    std::uint32_t ReadUnsigned(std::string_view entry, std::uint32_t fallback) override;
    void WriteString(std::string_view entry, const std::string& value) override;
    void WriteInteger(std::string_view entry, std::int32_t value) override;
    void Close() override;

  private:
    // The open file, its section entered; null when it is not usable.
    QSettings* File();

    QString path_;
    QString section_;
    std::unique_ptr<QSettings> file_;
    bool opened_ = false;
};
