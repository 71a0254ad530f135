// SPDX-License-Identifier: MIT
// The [History] section of the profile file: its entries come back, bad ones read as their
// defaults, and the four settings' section stays exactly as it was.

#include <gtest/gtest.h>

#include <string>

#include "app/profile_file.h"
#include "settings/history_settings.h"
#include "settings/settings_store.h"
#include "tests/support/test_profile.h"

namespace {

class HistorySettingsTest : public ::testing::Test {
  protected:
    TestProfile profile;
    CProfileFile history{ProfilePath(), kHistorySection};
};

TEST_F(HistorySettingsTest, SavedValuesComeBackFromTheirOwnSection) {
    HistorySettings loaded;
    LoadHistorySettings(loaded, history);
    EXPECT_TRUE(loaded.keep);
    EXPECT_EQ(loaded.file, "");
    EXPECT_EQ(loaded.retentionDays, 90);
    EXPECT_EQ(loaded.meterName, "");

    SaveHistorySettings({false, "/data/bench, 2.sqlite", 7, "bench"}, history);
    LoadHistorySettings(loaded, history);
    EXPECT_FALSE(loaded.keep);
    EXPECT_EQ(loaded.file, "/data/bench, 2.sqlite");
    EXPECT_EQ(loaded.retentionDays, 7);
    EXPECT_EQ(loaded.meterName, "bench");
    EXPECT_NE(profile.ReadProfile().find("[History]\nFile="), std::string::npos)
        << profile.ReadProfile();
}

// The four settings as SaveSettings writes them, then the history's section saved beside them.
TEST_F(HistorySettingsTest, TheFourSettingsStayByteForByte) {
    CProfileFile main;
    SaveSettings({"logs/run 1.txt", 25, 3, ','}, main);
    const std::string before = profile.ReadProfile();
    SaveHistorySettings({true, "", 30, "supply"}, history);
    const std::string after = profile.ReadProfile();
    const auto section = [](const std::string& text) {
        const auto start = text.find("[TolvexUSB]");
        return start == std::string::npos ? std::string() : text.substr(start);
    };
    ASSERT_FALSE(section(before).empty()) << before;
    EXPECT_NE(after.find(section(before)), std::string::npos) << after;
    AppSettings loaded;
    LoadSettings(loaded, main);
    EXPECT_EQ(loaded.fileName, "logs/run 1.txt");
    EXPECT_EQ(loaded.period, 25);
}

struct DaysCase {
    const char* stored;
    std::int32_t days;
};

class RetentionEntryTest : public HistorySettingsTest,
                           public ::testing::WithParamInterface<DaysCase> {};

TEST_P(RetentionEntryTest, ReadsAsItsDaysOrTheDefault) {
    profile.WriteProfile(std::string("[History]\nRetentionDays=") + GetParam().stored + "\n");
    HistorySettings loaded;
    LoadHistorySettings(loaded, history);
    EXPECT_EQ(loaded.retentionDays, GetParam().days);
}

INSTANTIATE_TEST_SUITE_P(Entries, RetentionEntryTest,
                         ::testing::Values(DaysCase{"0", 0}, DaysCase{"365", 365},
                                           DaysCase{"36500", 36500}, DaysCase{"36501", 90},
                                           DaysCase{"-1", 90}, DaysCase{"many", 90},
                                           DaysCase{"", 90}));

}  // namespace
