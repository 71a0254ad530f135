// SPDX-License-Identifier: MIT
#include "settings/settings_store.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <limits>

namespace {

// Moves AppSettings to and from an INI file through QSettings. The one-argument LoadSettings and
// SaveSettings build the path, ask ProfileUsable about it before QSettings opens it, and hand the
// profile to the two-argument overloads, which work inside the kProfileSection group. Integers are
// read as text by way of ReadInteger and ProfileUnsigned, so that a signed and an unsigned
// spelling of the same 32 bits give the same value.
constexpr const char* kFileNameEntry = "FileName";
constexpr const char* kPeriodEntry = "Period";
constexpr const char* kPortEntry = "Port";
constexpr const char* kSeparatorEntry = "Separator";

QString EntryText(const QVariant& value) {
    // A hand-edited entry with commas comes back from the profile as a list.
    if (value.userType() == QMetaType::QStringList) {
        // A FileName written as a,b.txt arrives as two strings and becomes a,b.txt again.
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString();
}

std::int32_t ReadInteger(QSettings& profile, const char* entry, std::int32_t fallback) {
    const QVariant value = profile.value(QString::fromLatin1(entry));
    if (!value.isValid()) {
        return fallback;
    }
    // The fallback travels as raw bits and is cast back below, so a negative default survives when
    // the text is unreadable.
    const std::uint32_t raw =
        ProfileUnsigned(EntryText(value), static_cast<std::uint32_t>(fallback));
    return static_cast<std::int32_t>(raw);
}

// Only a regular file of a sane size is read or replaced: reading a named pipe or a device would
// block start-up or the Options dialog, and a huge file would be read whole into memory. A missing
// one is fine: it reads as the defaults, and saving creates it.
bool ProfileUsable(const QString& path) {
    struct stat info {};
    // stat follows symbolic links, so a linked profile is judged by the file it leads to.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return true;
    }
    return S_ISREG(info.st_mode) && info.st_size <= kProfileSizeLimit;
}

}  // namespace

QString ProfileApplicationName() {
    return QCoreApplication::applicationName();
}

QString ProfilePath() {
    return QFile::decodeName(ConfigFolder().c_str()) + QLatin1Char('/') + ProfileApplicationName() +
           QStringLiteral(".conf");
}

std::uint32_t ProfileUnsigned(const QString& text, std::uint32_t fallback) {
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    // Accepts -2147483648 to 4294967295: both -1 and 4294967295 give 0xFFFFFFFF, while 4294967296
    // gives the fallback.
    if (!ok || number < std::numeric_limits<std::int32_t>::min() ||
        number > static_cast<qlonglong>(std::numeric_limits<std::uint32_t>::max())) {
        return fallback;
    }
    return static_cast<std::uint32_t>(number);
}

void LoadSettings(AppSettings& settings, QSettings& profile) {
    const AppSettings defaults;
    profile.beginGroup(QString::fromLatin1(kProfileSection));
    const QVariant name = profile.value(QString::fromLatin1(kFileNameEntry));
    settings.fileName = name.isValid() ? EntryText(name).toStdString() : defaults.fileName;
    settings.period = ReadInteger(profile, kPeriodEntry, defaults.period);
    settings.port = ReadInteger(profile, kPortEntry, defaults.port);
    // The default passes through unsigned char so that a byte above 127 does not turn negative.
    // The mask then keeps the low byte: a stored 300 is 0x12C, which leaves 0x2C, a comma.
    const std::int32_t code =
        ReadInteger(profile, kSeparatorEntry, static_cast<unsigned char>(defaults.separator));
    settings.separator = static_cast<char>(static_cast<std::uint32_t>(code) & 0xFFu);
    profile.endGroup();
}

void LoadSettings(AppSettings& settings) {
    const QString path = ProfilePath();
    if (!ProfileUsable(path)) {
        settings = AppSettings{};
        return;
    }
    QSettings profile(path, QSettings::IniFormat);
    LoadSettings(settings, profile);
}

void SaveSettings(const AppSettings& settings, QSettings& profile) {
    profile.beginGroup(QString::fromLatin1(kProfileSection));
    profile.setValue(QString::fromLatin1(kFileNameEntry),
                     QString::fromStdString(settings.fileName));
    profile.setValue(QString::fromLatin1(kPeriodEntry), settings.period);
    profile.setValue(QString::fromLatin1(kPortEntry), settings.port);
    // Stored as a number from 0 to 255, whether or not char is signed; a comma is written as 44.
    profile.setValue(QString::fromLatin1(kSeparatorEntry),
                     static_cast<int>(static_cast<unsigned char>(settings.separator)));
    profile.endGroup();
    profile.sync();
}

void SaveSettings(const AppSettings& settings) {
    const QString path = ProfilePath();
    if (!ProfileUsable(path)) {
        return;
    }
    QSettings profile(path, QSettings::IniFormat);
    SaveSettings(settings, profile);
}
