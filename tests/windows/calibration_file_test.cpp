// SPDX-License-Identifier: MIT
#include <windows.h>

#include <gtest/gtest.h>

#include "calibration/calibration_file.h"
#include "tests/windows/windows_test_profile.h"

namespace {

// Loads calibration texts from the working folder, which the profile makes current and empty for
// each test, and checks the table's valid flag and factors.
constexpr const char* kValidFile = "1000 0990 1010 0901 1099 1000 1000 1000 1001 1002 1003 1004\n";

class CalibrationFileTest : public ::testing::Test {
  protected:
    WindowsTestProfile profile;
};

TEST_F(CalibrationFileTest, TheFileInTheWorkingFolderSwitchesCalibrationOn) {
    PutFile(profile.WorkFile(L"TolvexUSB.cal"), kValidFile);
    CalibrationTable table;
    LoadCalibration(table);
    EXPECT_TRUE(table.valid);
    EXPECT_EQ(table.factor[1], 990);
    EXPECT_EQ(table.factor[11], 1004);
}

TEST_F(CalibrationFileTest, MissingShortOrHeldFilesLeaveItOff) {
    CalibrationTable table;
    LoadCalibration(table);
    EXPECT_FALSE(table.valid);

    // The whole text is 60 bytes, twelve numbers of four digits, each with a separator; keeping 58
    // cuts the last number from 1004 to 100.
    PutFile(profile.WorkFile(L"TolvexUSB.cal"), std::string(kValidFile).substr(0, 58));
    LoadCalibration(table);
    EXPECT_FALSE(table.valid);

    // It is opened without sharing, so a file another program has open is not read.
    PutFile(profile.WorkFile(L"TolvexUSB.cal"), kValidFile);
    // This handle allows other readers, so what fails the load is its own refusal to share with a
    // handle already reading.
    const HANDLE held = ::CreateFileW(profile.WorkFile(L"TolvexUSB.cal").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    LoadCalibration(table);
    EXPECT_FALSE(table.valid);
    ::CloseHandle(held);
    LoadCalibration(table);
    EXPECT_TRUE(table.valid);
}

}  // namespace
