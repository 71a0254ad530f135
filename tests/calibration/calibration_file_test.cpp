// SPDX-License-Identifier: MIT
#include "calibration/calibration_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "tests/support/test_profile.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in a fresh working directory, where the default file name is looked up.
class CalibrationFileTest : public ::testing::Test {
  protected:
    // Binary mode keeps zero bytes and line feeds as given. The stream is a temporary that closes
    // at the end of the statement, so the content is on disk before a following Load().
    static void Write(const std::string& content, const std::string& name = kCalibrationFileName) {
        std::ofstream(name, std::ios::binary) << content;
    }
    static CalibrationTable Load() {
        CalibrationTable t;
        t.valid = true;  // must be cleared by every failed load
        t.factor.fill(1234);
        LoadCalibration(t);
        return t;
    }

  private:
    TestProfile profile_;
};

// Eleven times "1000" with a separator, then the given last field: 11 * 5 + 4 = 59 bytes for a
// field of four characters. A last field of three characters gives the 58-byte case.
std::string Fields(const std::string& twelfth, char sep = ' ') {
    std::string s;
    for (int k = 0; k < 11; ++k) {
        s += "1000";
        s += sep;
    }
    return s + twelfth;
}

TEST_F(CalibrationFileTest, AcceptsWellFormedFiles) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"blanks", Fields("1000")},
        {"trailing line feed", Fields("1000") + "\n"},
        {"commas", Fields("1000", ',')},
        {"tabs", Fields("1000", '\t')},
        {"zero bytes between", Fields("1000", '\0')},
        {"lowest", Fields("0901")},
        {"highest", Fields("1099")},
        {"anything after 59 bytes", Fields("1000") + "garbage 0000 9999"},
    };
    for (const auto& c : cases) {
        Write(c.content);
        const CalibrationTable t = Load();
        EXPECT_TRUE(t.valid) << c.name;
    }
}

// Twelve different values, so that a swapped or shifted field shows. The leading zero must not
// turn the number into an octal one: 0901 is 901.
TEST_F(CalibrationFileTest, FactorsGoToTheirRanges) {
    Write("0901 0902 0903 0904 0905 0906 0907 0908 1091 1092 1093 1099\n");
    const CalibrationTable t = Load();
    ASSERT_TRUE(t.valid);
    const std::array<std::int32_t, 12> expected{901, 902, 903,  904,  905,  906,
                                                907, 908, 1091, 1092, 1093, 1099};
    EXPECT_EQ(t.factor, expected);
}

// The blank and the sign stand before 998, which would be within the limits if a lenient number
// parser read it. The last case replaces the first four bytes and keeps the length at 59, so a bad
// field is caught at the front as well as at the end.
TEST_F(CalibrationFileTest, RejectsBadFiles) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"58 bytes", Fields("100")},
        {"empty", ""},
        {"0900", Fields("0900")},
        {"1100", Fields("1100")},
        {"blank for leading zero", Fields(" 998")},
        {"sign", Fields("+998")},
        {"letter", Fields("10O0")},
        {"first field bad", "0000" + Fields("1000").substr(4)},
    };
    for (const auto& c : cases) {
        Write(c.content);
        EXPECT_FALSE(Load().valid) << c.name;
    }
}

TEST_F(CalibrationFileTest, MissingOrUnreadableLeavesCalibrationOff) {
    EXPECT_FALSE(Load().valid);
    fs::create_directory(kCalibrationFileName);  // opens, but reads fail
    EXPECT_FALSE(Load().valid);
}

// The same table is used twice, so the second load has a valid result to clear: the flag goes off
// and the factor falls from 1000 to 0.
TEST_F(CalibrationFileTest, ExplicitPath) {
    Write(Fields("1000"), "other.cal");
    CalibrationTable t;
    LoadCalibration(t, "other.cal");
    EXPECT_TRUE(t.valid);
    LoadCalibration(t, "missing.cal");
    EXPECT_FALSE(t.valid);
    EXPECT_EQ(t.factor[0], 0);
}

}  // namespace

namespace {

// A named pipe in place of the file must not hold up start-up.
TEST_F(CalibrationFileTest, APipeLeavesCalibrationOffWithoutBlocking) {
    ASSERT_EQ(::mkfifo(kCalibrationFileName, 0600), 0);
    // Opening a pipe for reading normally waits for a writer, and none comes here. The load runs
    // in a thread of its own so that the test can give up after ten seconds.
    auto loaded = std::async(std::launch::async, [] { return Load(); });
    if (loaded.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release the blocked open so the test can end, then fail.
        ::close(::open(kCalibrationFileName, O_RDWR));
        // On Linux an open for reading and writing counts as a writer and does not wait itself, so
        // the stuck open returns, and the close then gives its read an end of file.
        loaded.wait();
        FAIL() << "LoadCalibration blocked on a pipe";
    }
    EXPECT_FALSE(loaded.get().valid);
}

}  // namespace

namespace {

// Only a regular file is a calibration file: a pipe is not read even when it holds valid fields.
TEST_F(CalibrationFileTest, APipeHoldingValidFieldsIsNotRead) {
    ASSERT_EQ(::mkfifo(kCalibrationFileName, 0600), 0);
    // Both ends held here, the fields already waiting in the pipe.
    const int pipe = ::open(kCalibrationFileName, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    const std::string fields = Fields("1000");
    ASSERT_EQ(::write(pipe, fields.data(), fields.size()), static_cast<ssize_t>(fields.size()));
    EXPECT_FALSE(Load().valid);
    ::close(pipe);
}

}  // namespace
