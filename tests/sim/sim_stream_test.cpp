// SPDX-License-Identifier: MIT
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <fstream>

#include "meter/frame_assembler.h"
#include "meter/reading.h"
#include "sim_process.h"
#include "tests/support/test_profile.h"
#include "tools/frame_encoder.h"

namespace {

using namespace std::chrono_literals;

// Runs the simulator as a separate program and checks the bytes it sends, its exit status and the
// links it makes. The stream tests take the device path from FirstLine, gather the bytes with
// ReadLine until the line hangs up, and only then call Wait. FramesOf cuts such a stream into
// frames with CFrameAssembler, so stray bytes around whole frames do not add to the count. The
// link tests look at the file system while the simulator runs and again after it has ended.
std::vector<Frame> FramesOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<Frame> frames;
    CFrameAssembler assembler([&](const Frame& f) { frames.push_back(f); });
    for (std::uint8_t b : bytes) {
        assembler.FeedByte(b);
    }
    return frames;
}

// readlink writes no terminating zero, so the length it returns builds the string. The result is
// the link's own text, whether or not the target exists, and is empty when there is no link.
std::string ReadLinkAt(const std::string& path) {
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// lstat looks at the link itself. With stat, a link left behind after its device had gone would
// count as removed, and the clean-up checks would pass wrongly.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A private folder for links and captures, and a private XDG_CONFIG_HOME.
class SimTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const {
        return profile.WorkFile(QString::fromStdString(name)).toStdString();
    }
    std::string PerUserLink(int portNumber) const {
        return profile.LinkPath(portNumber).toStdString();
    }
    TestProfile profile;
};

// Bad use is its reason and the pointer to --help; a file that cannot be read, its reason alone.
TEST_F(SimTest, BadOptionsGiveTheirReasonAndStatusTwo) {
    const std::string tryHelp = "Try 'tolvexusb-sim --help' for more information.\n";
    // Bad use covers a value its range cannot show as well as a wrong option. The path "/" exists
    // but is a directory, so it fails as an unreadable file.
    const struct {
        std::vector<std::string> arguments;
        bool badUse;
    } cases[] = {
        {{"--nonsense"}, true},
        {{"--voltage-range", "H", "--voltage", "999"}, true},
        {{"--replay", "/nonexistent/capture.bin"}, false},
        {{"--replay", "/"}, false},
        {{"--frames"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        ChildProgram sim = StartSim(c.arguments);
        EXPECT_EQ(sim.Wait(), 2);
        const std::string err = sim.ErrorOutput();
        EXPECT_EQ(err.rfind("tolvexusb-sim: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.badUse ? 2 : 1) << err;
        EXPECT_EQ(err.ends_with(tryHelp), c.badUse) << err;
        // This does not use up the second: FirstLine stops waiting as soon as the program is no
        // longer running.
        EXPECT_TRUE(sim.FirstLine(1000).empty()) << "no device for bad options";
    }
}

TEST_F(SimTest, FastStreamArrivesWhole) {
    constexpr int kFrames = 300;
    ChildProgram sim = StartSim({"--fast", "--frames", std::to_string(kFrames), "--voltage-range",
                                 "D", "--voltage", "12345", "--voltage-kind", "ac"});
    const std::string device = sim.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;

    // The limit is ten times what is expected, so surplus bytes would show up in the size check
    // instead of being cut off. The added 1 is the sync byte sent before each frame.
    const TimedBytes got = ReadLine(device, std::size_t{10} * kFrames * (kFrameSize + 1));
    EXPECT_EQ(sim.Wait(), 0);
    // Everything sent was taken before the simulator let go of the line.
    ASSERT_EQ(got.bytes.size(), static_cast<std::size_t>(kFrames * (kFrameSize + 1)));
    const std::vector<Frame> frames = FramesOf(got.bytes);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
    for (const Frame& f : frames) {
        const MeterReading r = ComputeReading(f, CalibrationTable{});
        EXPECT_EQ(r.voltage, 12345);
        EXPECT_EQ(r.voltageMark, '~');
    }
    EXPECT_EQ(got.bytes[0], kSyncByte);
}

// A battery discharging: the voltage falls steadily at the meter's pace and stops at zero.
TEST_F(SimTest, AVoltageRampFallsAtTheMetersPaceAndStopsAtZero) {
    constexpr int kFrames = 600;  // about two minutes at the meter's pace
    ChildProgram sim = StartSim({"--fast", "--frames", std::to_string(kFrames), "--voltage", "4200",
                                 "--voltage-ramp", "-3000"});
    const std::string device = sim.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    const TimedBytes got = ReadLine(device, std::size_t{10} * kFrames * (kFrameSize + 1));
    EXPECT_EQ(sim.Wait(), 0);
    const std::vector<Frame> frames = FramesOf(got.bytes);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
    std::vector<std::int32_t> millivolts;
    for (const Frame& f : frames) {
        millivolts.push_back(ComputeReading(f, CalibrationTable{}).voltage);
    }
    EXPECT_TRUE(std::is_sorted(millivolts.rbegin(), millivolts.rend()));
    EXPECT_EQ(millivolts.front(), 4200);
    // A minute is 292.4 frames (394 bytes each at 1920 bytes a second): 3000 mV less.
    EXPECT_NEAR(millivolts[292], 1200, 15);
    EXPECT_EQ(millivolts.back(), 0);
}

TEST_F(SimTest, ReplaySendsTheFileAsItIsAndLoopsToTheFrameLimit) {
    // A capture that starts in the middle of a frame, as a real one would.
    std::vector<std::uint8_t> capture = {0x11, 0x22, 0x33};
    for (int v : {100, 200, 300}) {
        // Three different voltages, so the order of the frames can be read back from the stream.
        const EncodedFrame e = EncodeFrame(
            {{'C', v, SignalKind::kSteadyPositive}, {'A', 7, SignalKind::kAlternating}});
        // EncodeFrame's frame does not include the sync byte, so it is put in front here.
        capture.push_back(kSyncByte);
        capture.insert(capture.end(), e.frame.begin(), e.frame.end());
    }
    const std::string file = Path("capture.bin");
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // simulator reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(capture.data()),
               static_cast<std::streamsize>(capture.size()));

    {
        // Without --loop the simulator ends with the file, and the three stray bytes at the start
        // must come through too.
        ChildProgram sim = StartSim({"--replay", file});
        const TimedBytes got = ReadLine(sim.FirstLine(), 100000);
        EXPECT_EQ(sim.Wait(), 0);
        EXPECT_EQ(got.bytes, capture);
    }
    {
        // Seven frames from a capture of three take two full passes and the first frame of a
        // third.
        ChildProgram sim = StartSim({"--replay", file, "--loop", "--frames", "7", "--fast"});
        const TimedBytes got = ReadLine(sim.FirstLine(), 100000);
        EXPECT_EQ(sim.Wait(), 0);
        const std::vector<Frame> frames = FramesOf(got.bytes);
        ASSERT_EQ(frames.size(), 7u);
        const int expected[] = {100, 200, 300, 100, 200, 300, 100};
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(ComputeReading(frames[i], CalibrationTable{}).voltage, expected[i]) << i;
        }
        // It stops right after the byte that completes the last frame.
        EXPECT_EQ(got.bytes.size(), 3 + 7 * (kFrameSize + 1u) + 2u * 3u);
    }
}

TEST_F(SimTest, PacedStreamKeepsToTheLineRate) {
    constexpr int kFrames = 10;
    ChildProgram sim = StartSim({"--frames", std::to_string(kFrames)});
    const std::string device = sim.FirstLine();
    const auto start = std::chrono::steady_clock::now();
    const TimedBytes got = ReadLine(device, 100000);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(sim.Wait(), 0);
    EXPECT_EQ(FramesOf(got.bytes).size(), static_cast<std::size_t>(kFrames));
    // 3940 bytes at 1920 a second cannot take less than about 2 s; no upper bound.
    EXPECT_GT(took.count(), 1.5);
    // More than 20 chunks for 3940 bytes means fewer than 190 bytes a chunk on average.
    EXPECT_GT(got.arrivals.size(), 20u) << "sent in a trickle, not in one burst";
}

TEST_F(SimTest, QuietSpellStopsBetweenFramesThenResumes) {
    // At 1920 bytes a second, 0.4 s is about 768 bytes, which falls inside the second frame (it
    // ends at 788). The simulator therefore has to finish a frame before it goes quiet.
    ChildProgram sim = StartSim({"--quiet-after", "0.4", "--quiet-for", "1.5", "--frames", "6"});
    const TimedBytes got = ReadLine(sim.FirstLine(), 100000);
    EXPECT_EQ(sim.Wait(), 0);
    ASSERT_EQ(FramesOf(got.bytes).size(), 6u);
    // Find the longest silence and where in the stream it fell.
    double longest = 0.0;
    std::size_t resumedAt = 0;
    for (std::size_t i = 1; i < got.arrivals.size(); ++i) {
        // The silence before chunk i; that chunk's offset is where the stream resumed.
        const double gap = (got.arrivals[i].second - got.arrivals[i - 1].second).count();
        if (gap > longest) {
            longest = gap;
            resumedAt = got.arrivals[i].first;
        }
    }
    // Less than the 1.5 s asked for, to leave room for uneven scheduling.
    EXPECT_GT(longest, 1.0);
    EXPECT_EQ(resumedAt % (kFrameSize + 1), 0u) << "the pause should fall between frames";
    EXPECT_EQ(got.bytes[resumedAt], kSyncByte);
}

// A reader that stops reading for a while misses whole frames, never a part of one: a cut frame
// joined to the next would be a reading the meter never made.
TEST_F(SimTest, AReaderThatFallsBehindMissesWholeFramesOnly) {
    constexpr int kFrames = 16;
    // About 205 mV less at each frame, so that a frame left out shows as a bigger step.
    ChildProgram sim = StartSim(
        {"--frames", std::to_string(kFrames), "--voltage", "20000", "--voltage-ramp", "-60000"});
    const std::string device = sim.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    const std::string err = sim.WaitForErrorLines(1);
    ASSERT_NE(err.find("the line is not being read"), std::string::npos) << err;

    const TimedBytes got = ReadLine(device, 100000);
    EXPECT_EQ(sim.Wait(), 0);
    ASSERT_FALSE(got.bytes.empty());
    EXPECT_EQ(got.bytes[0], kSyncByte);
    EXPECT_EQ(got.bytes.size() % (kFrameSize + 1), 0u) << "a frame arrived in part";
    const std::vector<Frame> frames = FramesOf(got.bytes);
    ASSERT_EQ(frames.size(), got.bytes.size() / (kFrameSize + 1));
    EXPECT_LT(frames.size(), static_cast<std::size_t>(kFrames));
    int biggestStep = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const int step = ComputeReading(frames[i - 1], CalibrationTable{}).voltage -
                         ComputeReading(frames[i], CalibrationTable{}).voltage;
        EXPECT_GT(step, 150) << "frame " << i;
        biggestStep = std::max(biggestStep, step);
    }
    EXPECT_GT(biggestStep, 300) << "no frame was left out";
}

TEST_F(SimTest, LinksLeadToTheDeviceAndGoAwayAtEachStopSignal) {
    // The simulator makes the per-user folder itself.
    ASSERT_TRUE(QDir(profile.HalvornDir()).removeRecursively());
    // Both rounds use the same link and port number, so the second also depends on the first
    // having cleaned up.
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const std::string link = Path("meter-link");
        const std::string perUser = PerUserLink(3);
        // No --frames here: the simulator runs until the signal stops it.
        ChildProgram sim = StartSim({"--link", link, "--port", "3"});
        const std::string device = sim.FirstLine();
        ASSERT_FALSE(device.empty()) << sim.ErrorOutput();
        EXPECT_EQ(ReadLinkAt(link), device);
        EXPECT_EQ(ReadLinkAt(perUser), device);

        sim.Signal(sig);
        // Zero shows that the signal was handled; a simulator killed by it would give kKilled.
        EXPECT_EQ(sim.Wait(), 0);
        EXPECT_FALSE(Exists(link));
        EXPECT_FALSE(Exists(perUser));
    }
}

TEST_F(SimTest, ForeignLinkIsKeptButAnEndedSimulatorsLinkIsReplaced) {
    const std::string mapping = PerUserLink(1);
    // The user's own mapping of a meter that is unplugged right now.
    ASSERT_EQ(::symlink("/dev/ttyACM0", mapping.c_str()), 0);
    {
        ChildProgram sim = StartSim({"--port", "1"});
        // Status 1, not the 2 of bad options: the command line was fine, but the link could not be
        // made.
        EXPECT_EQ(sim.Wait(), 1);
        EXPECT_NE(sim.ErrorOutput().find("/dev/ttyACM0"), std::string::npos);
        EXPECT_EQ(ReadLinkAt(mapping), "/dev/ttyACM0");
    }
    const std::string stale = Path("stale-link");
    // A link into /dev/pts whose device is gone counts as left by an ended simulator and may be
    // replaced, unlike the mapping to /dev/ttyACM0 above.
    ASSERT_EQ(::symlink("/dev/pts/999999", stale.c_str()), 0);
    ChildProgram sim = StartSim({"--link", stale});
    const std::string device = sim.FirstLine();
    ASSERT_FALSE(device.empty()) << sim.ErrorOutput();
    EXPECT_EQ(ReadLinkAt(stale), device);
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(), 0);
}

}  // namespace
