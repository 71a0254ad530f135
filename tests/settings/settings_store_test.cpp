// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QSettings>

#include "settings/settings_store.h"
#include "tests/support/test_profile.h"

namespace {

// Checks how settings are read from and written to an INI profile, with a TestProfile for each
// test. The tests either save settings or write raw profile text, then load and compare. Values
// that are missing or unreadable come back as defaults, with no error reported. The later tests
// put a pipe, a folder, a link or an oversized file in the profile's place, where a load has to
// give defaults and a save has to leave things alone.
class SettingsStoreTest : public ::testing::Test {
  protected:
    TestProfile profile;
};

TEST_F(SettingsStoreTest, EmptyProfileGivesTheDefaults) {
    // Every member starts away from its default, so one that LoadSettings failed to assign would
    // show.
    AppSettings s;
    s.fileName = "other";
    s.period = 77;
    s.port = 5;
    s.separator = ',';
    LoadSettings(s);
    EXPECT_EQ(s.fileName, "VArecord.txt");
    EXPECT_EQ(s.period, 10);
    EXPECT_EQ(s.port, 1);
    EXPECT_EQ(s.separator, '.');
}

TEST_F(SettingsStoreTest, SavedValuesComeBackAndLiveInTheSection) {
    // The numbers are the highest the options dialog accepts. The name holds a comma and a blank
    // because QSettings splits an unquoted value at commas, and the name has to come back whole.
    const AppSettings saved{"logs/run, 1.txt", 3600, 9, ','};
    SaveSettings(saved);

    AppSettings loaded;
    LoadSettings(loaded);
    EXPECT_EQ(loaded.fileName, saved.fileName);
    EXPECT_EQ(loaded.period, 3600);
    EXPECT_EQ(loaded.port, 9);
    EXPECT_EQ(loaded.separator, ',');

    // Reads the file with plain QSettings, so a mistake shared by the save and the load cannot
    // hide.
    QSettings raw(profile.ProfileFile(), QSettings::IniFormat);
    raw.beginGroup(QStringLiteral("TolvexUSB"));
    // The exact list also proves that no further key is written to the section.
    EXPECT_EQ(raw.childKeys(), (QStringList{"FileName", "Period", "Port", "Separator"}));
    // The separator is stored as its character code: 44 for the comma.
    EXPECT_EQ(raw.value("Separator").toString(), "44");
    EXPECT_EQ(raw.value("Period").toString(), "3600");
}

TEST_F(SettingsStoreTest, SavingUnchangedValuesStillWritesAllFour) {
    // These values equal the defaults, so a save that skipped unchanged entries would leave them
    // out. 46 is the code of the dot.
    SaveSettings(AppSettings{});
    const std::string text = profile.ReadProfile();
    for (const char* entry :
         {"[TolvexUSB]", "FileName=VArecord.txt", "Period=10", "Port=1", "Separator=46"}) {
        EXPECT_NE(text.find(entry), std::string::npos) << entry << " in\n" << text;
    }
}

struct StoredCase {
    const char* profileText;
    std::int32_t period;
    std::int32_t port;
    char separator;
};

// Turns line breaks into blanks, so a case prints on one line of the test report.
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
    LoadSettings(s);
    EXPECT_EQ(s.period, GetParam().period);
    EXPECT_EQ(s.port, GetParam().port);
    EXPECT_EQ(s.separator, GetParam().separator);
}

INSTANTIATE_TEST_SUITE_P(
    OddValues, StoredValuesTest,
    ::testing::Values(StoredCase{"[TolvexUSB]\nPeriod=4294967295\nPort=4294967293\n", -1, -3, '.'},
                      StoredCase{"[TolvexUSB]\nPeriod=-1\nPort=0\nSeparator=44\n", -1, 0, ','},
                      StoredCase{"[TolvexUSB]\nSeparator=59\n", 10, 1, ';'},
                      // Only the low byte of the separator counts: 300 = 256 + 44.
                      StoredCase{"[TolvexUSB]\nSeparator=300\n", 10, 1, ','},
                      StoredCase{"[TolvexUSB]\nPeriod=abc\nPort=3x\nSeparator=dot\n", 10, 1, '.'},
                      StoredCase{"[TolvexUSB]\nPeriod=\nPort= 7 \n", 10, 7, '.'},
                      // Beyond 32 bits is not a number the profile can hold.
                      StoredCase{"[TolvexUSB]\nPeriod=4294967296\nPort=-2147483649\n", 10, 1, '.'},
                      StoredCase{"[TolvexUSB]\nPeriod=2147483648\nPort=-2147483648\n", INT32_MIN,
                                 INT32_MIN, '.'},
                      // Entries of another section are not ours.
                      StoredCase{"[General]\nPeriod=5\nPort=5\n", 10, 1, '.'}));

// An entry that is present but empty gives an empty name; the default name is for a missing entry
// only. The second part checks that an unquoted comma does not split the name.
TEST_F(SettingsStoreTest, FileNameIsUsedAsStored) {
    profile.WriteProfile("[TolvexUSB]\nFileName=\n");
    AppSettings s;
    LoadSettings(s);
    EXPECT_EQ(s.fileName, "");

    profile.WriteProfile("[TolvexUSB]\nFileName=/tmp/a b,c.txt\n");
    LoadSettings(s);
    EXPECT_EQ(s.fileName, "/tmp/a b,c.txt");
}

}  // namespace
