// SPDX-License-Identifier: MIT
#include "app/profile_file.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <limits>

#include "port/config_folder.h"

namespace {

QString EntryKey(std::string_view entry) {
    return QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size()));
}

QString EntryText(const QVariant& value) {
    // A hand-edited entry with commas comes back from the profile as a list.
    if (value.userType() == QMetaType::QStringList) {
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString();
}

// Only a regular file of a sane size is read or replaced: reading a named pipe or a device would
// block start-up or the Options dialog, and a huge file would be read whole into memory. A missing
// one is fine: it reads as the defaults, and saving creates it.
bool ProfileUsable(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return true;
    }
    return S_ISREG(info.st_mode) && info.st_size <= kProfileSizeLimit;
}

// An integer entry as the profile's 32-bit reader returns it: the number modulo 2^32, or
// `fallback` when the text is not a number that fits in 32 bits.
std::uint32_t ProfileUnsigned(const QString& text, std::uint32_t fallback) {
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok || number < std::numeric_limits<std::int32_t>::min() ||
        number > static_cast<qlonglong>(std::numeric_limits<std::uint32_t>::max())) {
        return fallback;
    }
    return static_cast<std::uint32_t>(number);
}

}  // namespace

QString ProfileApplicationName() {
    return QCoreApplication::applicationName();
}

QString ProfilePath() {
    return QFile::decodeName(ConfigFolder().c_str()) + QLatin1Char('/') + ProfileApplicationName() +
           QStringLiteral(".conf");
}

CProfileFile::CProfileFile() : CProfileFile(ProfilePath()) {}

CProfileFile::CProfileFile(QString path, const char* section)
    : path_(std::move(path)), section_(QString::fromLatin1(section)) {}

CProfileFile::~CProfileFile() {
    Close();
}

QSettings* CProfileFile::File() {
    if (!opened_) {
        opened_ = true;
        if (ProfileUsable(path_)) {
            file_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
            file_->beginGroup(section_);
        }
    }
    return file_.get();
}

void CProfileFile::Close() {
    if (file_) {
        file_->endGroup();
        // Writes the file when something was set: once for all four entries.
        file_->sync();
    }
    file_.reset();
    opened_ = false;
}

std::string CProfileFile::ReadString(std::string_view entry, const std::string& fallback) {
    QSettings* file = File();
    const QVariant value = file != nullptr ? file->value(EntryKey(entry)) : QVariant();
    return value.isValid() ? EntryText(value).toStdString() : fallback;
}

std::uint32_t CProfileFile::ReadUnsigned(std::string_view entry, std::uint32_t fallback) {
    QSettings* file = File();
    const QVariant value = file != nullptr ? file->value(EntryKey(entry)) : QVariant();
    return value.isValid() ? ProfileUnsigned(EntryText(value), fallback) : fallback;
}

void CProfileFile::WriteString(std::string_view entry, const std::string& value) {
    if (QSettings* file = File()) {
        file->setValue(EntryKey(entry), QString::fromStdString(value));
    }
}

void CProfileFile::WriteInteger(std::string_view entry, std::int32_t value) {
    if (QSettings* file = File()) {
        file->setValue(EntryKey(entry), value);
    }
}
