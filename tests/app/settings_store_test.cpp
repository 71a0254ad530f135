// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <functional>
#include <future>

#include "app/profile_file.h"
#include "port/config_folder.h"
#include "settings/settings_store.h"
#include "tests/support/case_name.h"
#include "tests/support/test_profile.h"

namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    TestProfile profile;
    CProfileFile file;
};

TEST_F(SettingsStoreTest, EmptyProfileGivesTheDefaults) {
    AppSettings s;
    s.fileName = "other";
    s.period = 77;
    s.port = 5;
    s.separator = ',';
    LoadSettings(s, file);
    EXPECT_EQ(s.fileName, "VArecord.txt");
    EXPECT_EQ(s.period, 10);
    EXPECT_EQ(s.port, 1);
    EXPECT_EQ(s.separator, '.');
}

TEST_F(SettingsStoreTest, SavedValuesComeBackAndLiveInTheSection) {
    const AppSettings saved{"logs/run, 1.txt", 3600, 9, ','};
    SaveSettings(saved, file);

    AppSettings loaded;
    LoadSettings(loaded, file);
    EXPECT_EQ(loaded.fileName, saved.fileName);
    EXPECT_EQ(loaded.period, 3600);
    EXPECT_EQ(loaded.port, 9);
    EXPECT_EQ(loaded.separator, ',');

    QSettings raw(profile.ProfileFile(), QSettings::IniFormat);
    raw.beginGroup(QStringLiteral("TolvexUSB"));
    EXPECT_EQ(raw.childKeys(), (QStringList{"FileName", "Period", "Port", "Separator"}));
    EXPECT_EQ(raw.value("Separator").toString(), "44");
    EXPECT_EQ(raw.value("Period").toString(), "3600");
}

TEST_F(SettingsStoreTest, SavingUnchangedValuesStillWritesAllFour) {
    SaveSettings(AppSettings{}, file);
    const std::string text = profile.ReadProfile();
    for (const char* entry :
         {"[TolvexUSB]", "FileName=VArecord.txt", "Period=10", "Port=1", "Separator=46"}) {
        EXPECT_NE(text.find(entry), std::string::npos) << entry << " in\n" << text;
    }
}

struct StoredCase {
    const char* name;
    const char* profileText;
    std::int32_t period;
    std::int32_t port;
    char separator;
};

void PrintTo(const StoredCase& c, std::ostream* out) {
    auto& os = *out;
    for (const char* ch = c.profileText; *ch != '\0'; ++ch) {
        os << (*ch == '\n' ? ' ' : *ch);
    }
}

class StoredValuesTest : public SettingsStoreTest,
                         public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValuesTest, ReadWith32BitSemantics) {
    profile.WriteProfile(GetParam().profileText);
    AppSettings s;
    LoadSettings(s, file);
    EXPECT_EQ(s.period, GetParam().period);
    EXPECT_EQ(s.port, GetParam().port);
    EXPECT_EQ(s.separator, GetParam().separator);
}

INSTANTIATE_TEST_SUITE_P(
    OddValues, StoredValuesTest,
    ::testing::Values(
        StoredCase{"Unsigned32Bit", "[TolvexUSB]\nPeriod=4294967295\nPort=4294967293\n", -1, -3,
                   '.'},
        StoredCase{"NegativeAndZero", "[TolvexUSB]\nPeriod=-1\nPort=0\nSeparator=44\n", -1, 0, ','},
        StoredCase{"Semicolon", "[TolvexUSB]\nSeparator=59\n", 10, 1, ';'},
        // Only the low byte of the separator counts: 300 = 256 + 44.
        StoredCase{"SeparatorLowByte", "[TolvexUSB]\nSeparator=300\n", 10, 1, ','},
        StoredCase{"NotNumbers", "[TolvexUSB]\nPeriod=abc\nPort=3x\nSeparator=dot\n", 10, 1, '.'},
        StoredCase{"EmptyAndSpaced", "[TolvexUSB]\nPeriod=\nPort= 7 \n", 10, 7, '.'},
        // Beyond 32 bits is not a number the profile can hold.
        StoredCase{"Beyond32Bits", "[TolvexUSB]\nPeriod=4294967296\nPort=-2147483649\n", 10, 1,
                   '.'},
        StoredCase{"Int32Min", "[TolvexUSB]\nPeriod=2147483648\nPort=-2147483648\n", INT32_MIN,
                   INT32_MIN, '.'},
        // Entries of another section are not ours.
        StoredCase{"OtherSection", "[General]\nPeriod=5\nPort=5\n", 10, 1, '.'}),
    CaseName());

TEST_F(SettingsStoreTest, FileNameIsUsedAsStored) {
    profile.WriteProfile("[TolvexUSB]\nFileName=\n");
    AppSettings s;
    LoadSettings(s, file);
    EXPECT_EQ(s.fileName, "");

    profile.WriteProfile("[TolvexUSB]\nFileName=/tmp/a b,c.txt\n");
    LoadSettings(s, file);
    EXPECT_EQ(s.fileName, "/tmp/a b,c.txt");
}

}  // namespace

namespace {

// Settings that differ from the defaults in every member, so that defaults show.
const AppSettings kOthers{"other.txt", 77, 5, ','};

bool IsDefault(const AppSettings& s) {
    const AppSettings d;
    return s.fileName == d.fileName && s.period == d.period && s.port == d.port &&
           s.separator == d.separator;
}

// Runs `job` on a thread of its own; false when it is still blocked after a generous wait. A
// job blocked on the named pipe `fifo` is then let go (a writer comes and goes, so its read
// ends) before returning.
bool FinishesWithoutBlocking(const std::function<void()>& job, const std::string& fifo) {
    auto done = std::async(std::launch::async, job);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        return true;
    }
    ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
    done.wait();
    return false;
}

struct UnusableProfileCase {
    const char* name;
    // Puts something that is not a regular file where the profile file goes.
    std::function<void(const std::string& path)> make;
    // True while the thing is still as `make` left it.
    std::function<bool(const std::string& path)> unchanged;
};

void PrintTo(const UnusableProfileCase& c, std::ostream* out) {
    *out << c.name;
}

bool IsKind(const std::string& path, mode_t kind) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

const UnusableProfileCase kUnusable[] = {
    {"NamedPipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
     [](const std::string& p) { return IsKind(p, S_IFIFO); }},
    {"Folder", [](const std::string& p) { ::mkdir(p.c_str(), 0700); },
     [](const std::string& p) { return IsKind(p, S_IFDIR); }},
    {"LinkToADevice", [](const std::string& p) { ::symlink("/dev/null", p.c_str()); },
     [](const std::string& p) {
         char target[64] = {};
         return IsKind(p, S_IFLNK) && ::readlink(p.c_str(), target, sizeof target - 1) > 0 &&
                std::string(target) == "/dev/null";
     }},
};

class UnusableProfileTest : public SettingsStoreTest,
                            public ::testing::WithParamInterface<UnusableProfileCase> {};

TEST_P(UnusableProfileTest, ReadsAsMissingAndIsNotWrittenNothingBlocks) {
    const std::string path = profile.ProfileFile().toStdString();
    GetParam().make(path);
    ASSERT_TRUE(GetParam().unchanged(path));

    AppSettings loaded = kOthers;
    EXPECT_TRUE(FinishesWithoutBlocking([&] { LoadSettings(loaded, file); }, path))
        << "LoadSettings";
    EXPECT_TRUE(IsDefault(loaded));

    EXPECT_TRUE(FinishesWithoutBlocking([&] { SaveSettings(kOthers, file); }, path))
        << "SaveSettings";
    EXPECT_TRUE(GetParam().unchanged(path)) << "the save replaced or changed it";
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnusableProfileTest, ::testing::ValuesIn(kUnusable), CaseName());

// A valid profile followed by a hole of zero bytes up to `size`: sparse, so it takes no room.
void WriteSparseProfile(const TestProfile& p, const std::string& head, off_t size) {
    p.WriteProfile(head);
    ASSERT_EQ(::truncate(p.ProfileFile().toLocal8Bit().constData(), size), 0);
}

TEST_F(SettingsStoreTest, AProfileOverTheSizeLimitReadsAsMissingAndIsNotOverwritten) {
    const std::string head = "[TolvexUSB]\nFileName=big.txt\nPeriod=5\nPort=3\nSeparator=44\n";
    const struct {
        off_t size;
        bool read;
    } cases[] = {{kProfileSizeLimit, true}, {kProfileSizeLimit + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        WriteSparseProfile(profile, head, c.size);
        AppSettings loaded = kOthers;
        LoadSettings(loaded, file);
        if (c.read) {
            EXPECT_EQ(loaded.fileName, "big.txt");
            EXPECT_EQ(loaded.period, 5);
            EXPECT_EQ(loaded.port, 3);
            EXPECT_EQ(loaded.separator, ',');
            continue;
        }
        EXPECT_TRUE(IsDefault(loaded));
        SaveSettings(kOthers, file);
        const std::string after = profile.ReadProfile();
        EXPECT_EQ(static_cast<off_t>(after.size()), c.size);
        EXPECT_EQ(after.substr(0, head.size()), head);
    }
}

TEST_F(SettingsStoreTest, TheFirstSaveMakesTheProfileFolder) {
    ASSERT_TRUE(QDir(profile.HalvornDir()).removeRecursively());
    SaveSettings(kOthers, file);
    AppSettings loaded;
    LoadSettings(loaded, file);
    EXPECT_EQ(loaded.fileName, "other.txt");
    EXPECT_TRUE(QFileInfo(profile.ProfileFile()).isFile());
}

// The profile and the port links follow one rule, also where Qt's own folder would differ: a
// relative XDG_CONFIG_HOME is ignored for both.
TEST_F(SettingsStoreTest, TheProfileLivesInThePortLinksFolder) {
    const QString name = ProfileApplicationName() + QStringLiteral(".conf");
    EXPECT_EQ(ProfilePath(), profile.HalvornDir() + QLatin1Char('/') + name);
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(ProfilePath(), QDir::homePath() + QStringLiteral("/.config/Halvorn/") + name);
    EXPECT_EQ(ProfilePath().toStdString(), ConfigFolder() + "/" + name.toStdString());
}

}  // namespace
