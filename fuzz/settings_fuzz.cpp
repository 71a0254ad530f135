// SPDX-License-Identifier: MIT
// Arbitrary profile files through the settings load, in a private XDG_CONFIG_HOME. Whatever was
// loaded must survive a save and a second load unchanged, and must be usable by the texts.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/profile_file.h"
#include "fuzz/fuzz_require.h"
#include "meter/reading_text.h"
#include "settings/settings_store.h"

namespace {

struct ProfileHome {
    ProfileHome() {
        char folder[] = "/tmp/tolvex-fuzz-profile-XXXXXX";
        Require(::mkdtemp(folder) != nullptr, "temporary folder");
        home = QString::fromLocal8Bit(folder);
        // libFuzzer ends a timed run with exit(), so the folder goes with it.
        static QString made;
        made = home;
        std::atexit([] { QDir(made).removeRecursively(); });
        qputenv("XDG_CONFIG_HOME", folder);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home);
        QDir().mkpath(home + QStringLiteral("/Halvorn"));
        static int argc = 1;
        static char name[] = "tolvexusb";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("tolvexusb"));
    }
    QString ProfileFile() const {
        return home + QStringLiteral("/Halvorn/") + ProfileApplicationName() +
               QStringLiteral(".conf");
    }
    QString home;
    std::unique_ptr<QCoreApplication> app;
};

ProfileHome& Home() {
    static ProfileHome home;
    return home;
}

bool Same(const AppSettings& a, const AppSettings& b) {
    return a.fileName == b.fileName && a.period == b.period && a.port == b.port &&
           a.separator == b.separator;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ProfileHome& home = Home();
    // A new name for each input: a reader could otherwise be handed the cached copy of an earlier
    // file with the same size and time stamp.
    static unsigned serial = 0;
    const QString file = home.ProfileFile() + QString::number(++serial);
    {
        QFile f(file);
        Require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "profile write");
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    // A fresh reader each time, so no cached copy of an earlier input is seen.
    AppSettings loaded;
    {
        CProfileFile profile(file);
        LoadSettings(loaded, profile);
    }
    // The texts take whatever separator came back.
    Require(!FormatVoltage(1234, loaded.separator).empty(), "voltage text");
    Require(!FormatCurrent(-1234, false, 'B', loaded.separator).empty(), "current text");

    // Saved and loaded again, the values stay as they were.
    QFile::remove(file);
    {
        CProfileFile profile(file);
        SaveSettings(loaded, profile);
    }
    AppSettings again;
    again.period = -99;
    {
        CProfileFile profile(file);
        LoadSettings(again, profile);
    }
    Require(Same(loaded, again), "save and load changed the settings");
    QFile::remove(file);
    return 0;
}
