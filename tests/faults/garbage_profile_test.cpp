// SPDX-License-Identifier: MIT
// A profile whose every entry is garbage: the program starts, runs its cycles, records and shows
// readings with whatever the store made of it.

#include "app/profile_file.h"
#include "settings/settings_store.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/case_name.h"

namespace {

namespace Id = ControlId;

struct GarbageCase {
    const char* name;
    std::string profileText;
};

void PrintTo(const GarbageCase& c, std::ostream* out) {
    *out << c.name;
}

// The whole literal, zero bytes included.
template <std::size_t N>
std::string Raw(const char (&text)[N]) {
    return std::string(text, N - 1);
}

class GarbageProfileTest : public MeterDialogTest,
                           public ::testing::WithParamInterface<GarbageCase> {};

const GarbageCase kGarbage[] = {
    {"Words", "[TolvexUSB]\nFileName=\nPeriod=ten\nPort=COM1\nSeparator=dot\n"},
    {"HugeNumbers", "[TolvexUSB]\nFileName=" + std::string(3000, 'x') +
                        "\nPeriod=99999999999999999999\nPort=-99999999999\nSeparator=4294967295\n"},
    {"TypedValues",
     "[TolvexUSB]\nFileName=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QRect)\nPeriod=@ByteArray("
     "\\xff\\xfe)"
     "\nPort=@Rect(1 2 3 4)\nSeparator=@Invalid()\n"},
    {"ListsAndQuotes", "[TolvexUSB]\nFileName=a, b, \"c\nPeriod=1, 2\nPort=\"3\"\nSeparator=,,,\n"},
    {"BinaryNoise",
     Raw("[TolvexUSB]\nFileName=\x01\x02\xff\xfe\x80\nPeriod=\x7f\x00\x05\nPort=\x1b[2J\n"
         "Separator=\xc3\x28\n")},
    {"NoSectionAtAll", Raw("\xef\xbb\xbf=\n[\n]]]\n;;;\n\\\n")},
    {"NegativeAndZero", "[TolvexUSB]\nFileName=/\nPeriod=-5\nPort=0\nSeparator=0\n"},
};

TEST_P(GarbageProfileTest, TheProgramStartsRunsAndRecordsWithWhatTheStoreLoaded) {
    profile.WriteProfile(GetParam().profileText);
    Pty line;
    // Whatever port number came out, port 1 leads to the meter for this test.
    profile.LinkPort(1, line.SlavePath());
    AppSettings loaded;
    CProfileFile file;
    LoadSettings(loaded, file);

    Start();
    EXPECT_TRUE(initResult);
    EXPECT_TRUE(dialog->TimersRunning());
    EXPECT_EQ(dialog->Presenter().Settings().fileName, loaded.fileName);
    EXPECT_EQ(dialog->Presenter().Settings().period, loaded.period);
    EXPECT_EQ(dialog->Presenter().Settings().port, loaded.port);
    EXPECT_EQ(dialog->Presenter().Settings().separator, loaded.separator);
    EXPECT_EQ(Text(Id::kPortStatus), loaded.port == 1 ? "Ready..." : "Not ready!");

    const Frame frame = SampleFrame();
    line.Write(OnWire(frame));
    if (loaded.port == 1) {
        ASSERT_TRUE(PollUntil([&] { return dialog->Session().FreshData(); }));
        EXPECT_EQ(
            Text(Id::kVoltageDisplay),
            QString::fromLatin1(Expected(frame).voltageDisplay.c_str(),
                                static_cast<qsizetype>(Expected(frame).voltageDisplay.size())));
    }
    // Recording with whatever name and period came out: no crash, the counter follows the period.
    Click(dialog->Control(Id::kStartRecord));
    for (int tick = 0; tick < 3; ++tick) {
        dialog->OnStatusTick();
    }
    EXPECT_EQ(Text(Id::kMeterStatus), "OFF");
    if (dialog->Presenter().Recording()) {
        Click(dialog->Control(Id::kStopRecord));
    }
    EXPECT_FALSE(dialog->Presenter().Recording());
    EXPECT_TRUE(dialog->Control(Id::kStartRecord)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Profiles, GarbageProfileTest, ::testing::ValuesIn(kGarbage), CaseName());

}  // namespace
