// SPDX-License-Identifier: MIT
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "recording/record_file.h"
#include "tests/windows/windows_test_profile.h"
#include "winapi/wide_text.h"

namespace {

class RecordFileTest : public ::testing::Test {
  protected:
    WindowsTestProfile profile;
    std::filesystem::path path = profile.WorkFile(L"VArecord.txt");
    std::string name = Utf8FromWide(path.wstring());
};

// What another program gets when it tries to open the file, for reading only and sharing all.
DWORD OpenErrorForAnotherReader(const std::filesystem::path& path) {
    const HANDLE other = ::CreateFileW(path.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (other == INVALID_HANDLE_VALUE) {
        return ::GetLastError();
    }
    ::CloseHandle(other);
    return ERROR_SUCCESS;
}

TEST_F(RecordFileTest, CreateTruncatesAndLinesKeepTheirLineFeeds) {
    PutFile(path, "old contents that must go\n");
    CRecordFile file;
    ASSERT_TRUE(file.Create(name));
    file.Write("+ 2.65 V \t ~ 2.00 mA\n");
    file.Write("- 1.00 V \t + 3.0 mA\n");
    file.Close();
    EXPECT_EQ(FileBytes(path), "+ 2.65 V \t ~ 2.00 mA\n- 1.00 V \t + 3.0 mA\n");
}

TEST_F(RecordFileTest, NoOtherProgramCanOpenItWhileRecording) {
    CRecordFile first;
    ASSERT_TRUE(first.Create(name));
    first.Write("line 1\n");
    EXPECT_EQ(OpenErrorForAnotherReader(path), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    // A second recording is refused and leaves the file as it is.
    CRecordFile second;
    EXPECT_FALSE(second.Create(name));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.Failure(), "Could not create " + name + ": another program is writing to it.");
    EXPECT_FALSE(std::filesystem::exists(path.wstring() + L".bak"));
    first.Close();
    EXPECT_EQ(FileBytes(path), "line 1\n");

    EXPECT_EQ(OpenErrorForAnotherReader(path), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(second.Create(name));
    second.Close();
    EXPECT_EQ(FileBytes(path), "");
}

TEST_F(RecordFileTest, NamesOutsideTheAnsiCodePageAreTheFilesNames) {
    // "Messung äöü € Ω.txt"
    const std::wstring wide = L"Messung \u00E4\u00F6\u00FC \u20AC \u03A9.txt";
    CRecordFile file;
    ASSERT_TRUE(file.Create(Utf8FromWide(profile.WorkFile(wide).wstring())));
    file.Write("x\n");
    file.Close();
    EXPECT_EQ(FileBytes(profile.WorkFile(wide)), "x\n");
}

TEST_F(RecordFileTest, PlacesThatCannotBeWrittenFailToCreate) {
    CRecordFile file;
    for (const std::string& bad :
         {std::string(), Utf8FromWide(profile.WorkFile(L"missing\\rec.txt").wstring()),
          Utf8FromWide(profile.WorkDir().wstring()),
          // An unpaired surrogate, as a name read from the registry brings it.
          Utf8FromWide(profile.WorkFile(L"a\xD800.txt").wstring())}) {
        EXPECT_FALSE(file.Create(bad)) << bad;
        EXPECT_FALSE(file.IsOpen());
        file.Write("ignored\n");  // writing to a file that is not open does nothing
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(profile.WorkDir()),
                            std::filesystem::directory_iterator()),
              0);
}

TEST_F(RecordFileTest, ARelativeNameIsInTheWorkingFolder) {
    CRecordFile file;
    ASSERT_TRUE(file.Create("VArecord.txt"));
    file.Write("here\n");
    file.Close();
    EXPECT_EQ(FileBytes(path), "here\n");
}

// One more Start after a recording must not destroy it: what the file held is kept as NAME.bak.
TEST_F(RecordFileTest, CreateKeepsWhatTheFileHeldAsTheBackup) {
    const std::filesystem::path backup = path.wstring() + L".bak";
    PutFile(path, "first recording\n");
    CRecordFile file;
    ASSERT_TRUE(file.Create(name)) << file.Failure();
    EXPECT_EQ(FileBytes(backup), "first recording\n");
    file.Write("second recording\n");
    file.Close();
    EXPECT_EQ(FileBytes(path), "second recording\n");

    ASSERT_TRUE(file.Create(name)) << file.Failure();
    file.Close();
    EXPECT_EQ(FileBytes(backup), "second recording\n");
    EXPECT_EQ(FileBytes(path), "");

    // A backup that cannot be written leaves the file as it is, and says so.
    PutFile(path, "the only copy\n");
    std::filesystem::remove(backup);
    std::filesystem::create_directory(backup);
    PutFile(backup / L"in the way", "x");  // a folder that is not empty cannot be replaced
    EXPECT_FALSE(file.Create(name));
    EXPECT_EQ(FileBytes(path), "the only copy\n");
    const std::string start = "Could not keep " + name + " as " + name + ".bak: ";
    EXPECT_EQ(file.Failure().substr(0, start.size()), start) << file.Failure();
}

}  // namespace
