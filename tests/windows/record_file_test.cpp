// SPDX-License-Identifier: MIT
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// A full drive: the copy of the recording does not fit. The older backup stays as it was, the
// recording too, nothing is left behind (no empty NAME.bak), and Start says why. The drive is a
// small file system that the run provides (scripts/test-windows.sh as root mounts one) and names
// in TOLVEX_SMALL_FOLDER.
TEST(RecordFileFullDriveTest, ABackupThatDoesNotFitLeavesTheOlderOneAndNothingElse) {
    const wchar_t* small = _wgetenv(L"TOLVEX_SMALL_FOLDER");
    if (small == nullptr || *small == L'\0') {
        GTEST_SKIP() << "no small drive here: TOLVEX_SMALL_FOLDER names one, made by "
                        "scripts/test-windows.sh where it may mount (as root)";
    }
    const std::filesystem::path folder = std::filesystem::path(small) / L"full-drive";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::filesystem::path path = folder / L"VArecord.txt";
    const std::filesystem::path backup = folder / L"VArecord.txt.bak";
    // 64 KiB: both files fit, a copy of the recording does not.
    const std::string recording(40000, 'r');
    const std::string older(12000, 'b');
    PutFile(path, recording);
    PutFile(backup, older);
    ASSERT_TRUE(FileBytes(path) == recording && FileBytes(backup) == older)
        << "the small drive is too small for this test";

    CRecordFile file;
    const std::string name = Utf8FromWide(path.wstring());
    EXPECT_FALSE(file.Create(name));
    EXPECT_FALSE(file.IsOpen());
    const std::string start = "Could not keep " + name + " as " + name + ".bak: ";
    EXPECT_EQ(file.Failure().substr(0, start.size()), start) << file.Failure();
    EXPECT_TRUE(FileBytes(path) == recording) << FileBytes(path).size() << " bytes";
    EXPECT_TRUE(FileBytes(backup) == older)
        << "the older backup was lost: " << FileBytes(backup).size() << " bytes";
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().wstring());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"VArecord.txt", L"VArecord.txt.bak"}));
    std::filesystem::remove_all(folder);
}

// A NAME.bak that is a link to a file elsewhere is left as it is, and so is that file.
TEST_F(RecordFileTest, ABackupNameThatIsALinkIsLeftAlone) {
    const std::filesystem::path backup = path.wstring() + L".bak";
    const std::filesystem::path victim = profile.WorkFile(L"thesis.txt");
    PutFile(victim, "a year of work\n");
    PutFile(path, "the previous recording\n");
    std::error_code error;
    std::filesystem::create_symlink(victim, backup, error);
    if (error) {
        GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
    }
    CRecordFile file;
    EXPECT_FALSE(file.Create(name));
    EXPECT_EQ(file.Failure(), "Could not keep " + name + " as " + name +
                                  ".bak: it is a symbolic link, which is left as it is.");
    EXPECT_EQ(FileBytes(victim), "a year of work\n");
    EXPECT_EQ(FileBytes(path), "the previous recording\n");
}

// A read-only file cannot be recorded into: Start fails before anything is kept of it.
TEST_F(RecordFileTest, AReadOnlyFileIsNotKeptForNothing) {
    PutFile(path, "read only\n");
    ASSERT_NE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    if (const HANDLE writable = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        writable != INVALID_HANDLE_VALUE) {
        ::CloseHandle(writable);
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system writes a read-only file (Wine run by root does)";
    }
    CRecordFile file;
    EXPECT_FALSE(file.Create(name));
    EXPECT_EQ(file.Failure().substr(0, ("Could not create " + name + ": ").size()),
              "Could not create " + name + ": ")
        << file.Failure();
    EXPECT_FALSE(std::filesystem::exists(path.wstring() + L".bak"));
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

// A path past the old limit of 260 characters records, and so does its backup; the programs'
// manifests say they can take such paths (manifest_test.cpp).
TEST_F(RecordFileTest, APathLongerThan260CharactersIsRecorded) {
    std::filesystem::path folder = profile.WorkDir();
    for (int i = 0; i < 6; ++i) {
        folder /= std::wstring(50, static_cast<wchar_t>(L'a' + i));
    }
    std::filesystem::create_directories(folder);
    const std::filesystem::path longPath = folder / L"VArecord.txt";
    ASSERT_GT(longPath.wstring().size(), 300u);
    const std::string longName = Utf8FromWide(longPath.wstring());
    PutFile(longPath, "before\n");
    CRecordFile file;
    ASSERT_TRUE(file.Create(longName)) << file.Failure();
    file.Write("after\n");
    file.Close();
    EXPECT_EQ(FileBytes(longPath), "after\n");
    EXPECT_EQ(FileBytes(longPath.wstring() + L".bak"), "before\n");
}
