// SPDX-License-Identifier: MIT
// tolvexusb-decode --history as a user runs it: captures imported into a store, and ranges of it
// read back by time and meter.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/test_profile.h"
#include "tools/frame_encoder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = FIXTURES;
const std::string kStream = (kFixtures / "sample_stream.bin").string();

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

ToolRun Decode(const std::string& arguments) {
    const std::string command = std::string(DECODE_TOOL) + " " + arguments + " </dev/null";
    QProcessEnvironment utc;
    utc.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    ChildProgram shell(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QString::fromStdString(command)}, utc);
    const int status = shell.Wait();
    return {status, shell.Output(), shell.ErrorOutput()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// `count` frames whose voltages count up from 1000 mV.
std::string Capture(const TestProfile& profile, const std::string& name, int count) {
    std::string path = profile.WorkFile(QString::fromStdString(name)).toStdString();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < count; ++i) {
        FrameTarget target;
        target.voltage = {'D', 1000 + i, SignalKind::kSteadyPositive};
        target.current = {'C', 500, SignalKind::kSteadyPositive};
        target.highCurrent = true;
        const EncodedFrame encoded = EncodeFrame(target);
        out.put(static_cast<char>(kSyncByte));
        out.write(reinterpret_cast<const char*>(encoded.frame.data()), kFrameSize);
    }
    return path;
}

class DecodeHistory : public ::testing::Test {
  protected:
    TestProfile profile;
    const std::string store = profile.WorkFile(QStringLiteral("h.sqlite")).toStdString();
};

TEST_F(DecodeHistory, AnImportReadsBackAsTheCaptureDecodes) {
    const ToolRun imported =
        Decode("--history '" + store + "' --start 2027-01-02T10:00:00Z '" + kStream + "'");
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out + imported.err, "");

    const ToolRun csv = Decode("--history '" + store + "' --csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The values as the capture decodes, each row stamped at the meter's pace from --start.
    EXPECT_EQ(csv.out,
              "time_utc,time_local,meter,voltage_range,current_range,voltage_mV,voltage_mark,"
              "current,current_unit,current_mark,input,voltage_V,current_A,power_W,power_VA,"
              "charge_Ah,energy_Wh,energy_VAh,calibrated\n"
              "2027-01-02T10:00:00.000Z,2027-01-02 10:00:00.000,import,C,A,2658,+,200,0.01 mA,~,"
              "low,2.658,0.00200,,0.00531600,0,0,0,0\n"
              "2027-01-02T10:00:00.205Z,2027-01-02 10:00:00.205,import,A,C,-26,-,1000,1 mA,+,"
              "high,-0.026,1.000,-0.026000,,1.138888889e-07,0,3.027166667e-07,0\n"
              "2027-01-02T10:00:00.410Z,2027-01-02 10:00:00.410,import,H,X,126250,+,,,+,low,"
              "126.250,,,,5.705833333e-05,-1.480555556e-06,3.027166667e-07,0\n");
    for (const char* form : {"--stats", "--display", ""}) {
        const ToolRun fromStore = Decode("--history '" + store + "' " + form);
        const ToolRun fromCapture = Decode(std::string(form) + " '" + kStream + "'");
        EXPECT_EQ(fromStore.status, 0) << form << fromStore.err;
        EXPECT_EQ(fromStore.out, fromCapture.out) << form;
    }
    // Calibrated on import: marked so.
    const std::string calibrated = profile.WorkFile(QStringLiteral("c.sqlite")).toStdString();
    Decode("--history '" + calibrated + "' --calibration '" +
           (kFixtures / "calibrated.cal").string() + "' --start 2027-01-02T10:00:00Z '" + kStream +
           "'");
    const auto rows = Lines(Decode("--history '" + calibrated + "' --csv").out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].substr(rows[1].size() - 2), ",1");
}

TEST_F(DecodeHistory, RangesByTimeAndMeter) {
    const std::string capture = Capture(profile, "run.bin", 100);  // 20.5 s at the meter's pace
    ASSERT_EQ(Decode("--history '" + store + "' --meter left --start 2027-01-02T10:00:00Z '" +
                     capture + "'")
                  .status,
              0);
    ASSERT_EQ(Decode("--history '" + store + "' --meter right --start 2027-01-02T10:00:00Z '" +
                     capture + "'")
                  .status,
              0);
    ASSERT_EQ(
        Decode("--history '" + store + "' --meter recent --start -30m '" + capture + "'").status,
        0);
    const struct {
        const char* range;
        std::size_t rows;
        const char* first;
    } cases[] = {
        {"", 300, "2027-01-02T10:00:00.000Z,2027-01-02 10:00:00.000,left,D,C,1000,"},
        {"--meter right", 100, "2027-01-02T10:00:00.000Z,2027-01-02 10:00:00.000,right,D,C,1000,"},
        // Frame 49 is at 10.055 s, frame 73 at 14.980 s.
        {"--meter left --since 2027-01-02T10:00:10Z --until 2027-01-02T11:00:15+01:00", 25,
         "2027-01-02T10:00:10.055Z,2027-01-02 10:00:10.055,left,D,C,1049,"},
        // Local time without a zone (TZ=UTC here): frames 98 and 99.
        {"--meter left --since '2027-01-02 10:00:20'", 2,
         "2027-01-02T10:00:20.110Z,2027-01-02 10:00:20.110,left,D,C,1098,"},
        {"--until 2027-01-02T09:59:59Z", 0, ""},
        // A span back from now: the third meter's run began half an hour ago.
        {"--meter recent --since -1h --until now", 100, ""},
        {"--meter recent --since -10m", 0, ""},
    };
    for (const auto& c : cases) {
        const ToolRun run = Decode("--history '" + store + "' --csv " + c.range);
        EXPECT_EQ(run.status, 0) << c.range << run.err;
        const auto rows = Lines(run.out);
        ASSERT_EQ(rows.size(), c.rows + 1) << c.range;
        if (c.rows > 0 && *c.first != '\0') {
            EXPECT_EQ(rows[1].rfind(c.first, 0), 0u) << c.range << "\n" << rows[1];
        }
    }
    const ToolRun none = Decode("--history '" + store + "' --meter middle");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "tolvexusb-decode: no meter named middle in " + store +
                            "; its meters: left (" + capture + "), right (" + capture +
                            "), recent (" + capture + ")\n");
}

TEST_F(DecodeHistory, BadUseAndStoresThatCannotBeRead) {
    const std::string text = profile.WorkFile(QStringLiteral("notes.txt")).toStdString();
    std::ofstream(text) << "not a store\n";
    const struct {
        std::string arguments;
        int status;
        std::string complaint;
    } cases[] = {
        {"--since -2h", 2, "--since, --until, --meter and --start need --history FILE"},
        {"--history x.sqlite --since yesterday", 2,
         "--since needs an ISO-8601 time or a span back from now such as -2h, got 'yesterday'"},
        {"--history x.sqlite '" + kStream + "'", 2,
         "importing a capture into --history needs --start TIME"},
        {"--history x.sqlite --start -1h", 2, "--start needs a capture to import"},
        {"--history x.sqlite --since -1h --port 1", 2,
         "--since, --until and --start read or import a store, not --port"},
        {"--history x.sqlite --no-history --port 1", 2,
         "--history and --no-history exclude each other"},
        {"--no-history", 2, "--no-history is for --port"},
        {"--history '" + text + "' --csv", 2,
         "history store " + text + " is not a history store of TolvexUSB; it is left as it is"},
        {"--history x.sqlite --start -1h --plot out.png '" + kStream + "'", 2,
         "an import writes the store; --plot draws it afterwards, without CAPTURE"},
        {"--history '" + text + "' --plot out.png", 2,
         "history store " + text + " is not a history store of TolvexUSB; it is left as it is"},
        {"--history '" + text + "' --start -1h '" + kStream + "'", 1,
         "history store " + text + " is not a history store of TolvexUSB; it is left as it is"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Decode(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(Lines(run.err).at(0), "tolvexusb-decode: " + c.complaint) << c.arguments;
        EXPECT_EQ(run.out, "");
    }
    std::ifstream in(text);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a store\n");
}

}  // namespace
