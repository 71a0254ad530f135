// SPDX-License-Identifier: MIT
// tolvexusb-decode --limit and --stop-on-alarm on a simulated meter whose voltage falls, as a
// battery's does while it discharges.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

#include <sstream>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "tests/support/child_program.h"
#include "tests/support/test_profile.h"

namespace {

constexpr int kPort = 4;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Fields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);) {
        fields.push_back(field);
    }
    return fields;
}

// A meter as port kPort, 2.70 V falling by `rampMvPerMinute`.
ChildProgram StartMeter(const TestProfile& profile, const char* rampMvPerMinute) {
    return ChildProgram(QStringLiteral(SIM_TOOL),
                        {QStringLiteral("--port"), QString::number(kPort),
                         QStringLiteral("--voltage"), QStringLiteral("2700"),
                         QStringLiteral("--voltage-ramp"), QString::fromLatin1(rampMvPerMinute)},
                        {}, profile.WorkDir());
}

ChildProgram StartDecoder(const TestProfile& profile, const QStringList& arguments) {
    return ChildProgram(QStringLiteral(DECODE_TOOL), arguments, {}, profile.WorkDir());
}

// The voltage_V column of a --csv --port row, the 10th after the time.
double VoltageOf(const std::string& row) {
    return std::stod(Fields(row, ',').at(10));
}

TEST(DecodeAlarm, AFallingVoltageRaisesItsAlarmAfterItsDelayAndStopsTheRun) {
    TestProfile profile;
    ChildProgram meter = StartMeter(profile, "-30000");  // half a volt a second
    ASSERT_FALSE(meter.FirstLine().empty());
    ChildProgram decoder =
        StartDecoder(profile, {"--csv", "--port", QString::number(kPort), "--limit",
                               "voltage<2.6V,delay=3", "--stop-on-alarm"});
    ASSERT_EQ(decoder.Wait(), 3) << decoder.ErrorOutput();

    const std::vector<std::string> rows = Lines(decoder.Output());
    const std::vector<std::string> alarms = Lines(decoder.ErrorOutput());
    ASSERT_EQ(alarms.size(), 1u) << decoder.ErrorOutput();
    const std::vector<std::string> alarm = Fields(alarms[0], '\t');
    ASSERT_EQ(alarm.size(), 6u) << alarms[0];
    EXPECT_EQ(alarm[1], "port 4");
    EXPECT_EQ(alarm[2], "rise");
    EXPECT_EQ(alarm[3], "voltage");
    EXPECT_EQ(alarm[4], "below 2.6 V");

    // The run ends at the reading that completed the delay: the last row is the alarm's value,
    // and it is the third in a row below the limit.
    ASSERT_GE(rows.size(), 5u);
    const std::size_t last = rows.size() - 1;
    char value[32];
    std::snprintf(value, sizeof value, "%g V", VoltageOf(rows[last]));
    EXPECT_EQ(alarm[5], value);
    EXPECT_EQ(alarm[0], rows[last].substr(0, 23));
    for (std::size_t i = last - 2; i <= last; ++i) {
        EXPECT_LT(VoltageOf(rows[i]), 2.6) << rows[i];
    }
    EXPECT_GE(VoltageOf(rows[last - 3]), 2.6) << rows[last - 3];
}

TEST(DecodeAlarm, TheAlarmIsInTheHistoryStoreWhenTheRunEnds) {
    TestProfile profile;
    ChildProgram meter = StartMeter(profile, "-30000");
    ASSERT_FALSE(meter.FirstLine().empty());
    const QString path = profile.WorkFile(QStringLiteral("history.sqlite"));
    ChildProgram decoder =
        StartDecoder(profile, {"--port", QString::number(kPort), "--history", path, "--limit",
                               "voltage<2.6,delay=2", "--stop-on-alarm"});
    ASSERT_EQ(decoder.Wait(), 3) << decoder.ErrorOutput();
    CHistoryStore store;
    ASSERT_TRUE(store.Open(path.toStdString(), CHistoryStore::Mode::kRead).ok());
    const std::vector<StoredAlarm> alarms = store.ReadAlarms(0, 0, 4'000'000'000'000);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].alarm.kind, "rise");
    EXPECT_EQ(alarms[0].alarm.channel, "voltage");
    EXPECT_EQ(alarms[0].alarm.side, "low");
    EXPECT_EQ(alarms[0].alarm.limit, 2.6);
    EXPECT_LT(alarms[0].alarm.value, 2.6);
    EXPECT_EQ(store.Meters().at(0).name, "port 4");
}

TEST(DecodeAlarm, AlarmLinesGoAmongTheRecordLinesAndClearWithHysteresis) {
    TestProfile profile;
    ChildProgram meter = StartMeter(profile, "-30000");
    ASSERT_FALSE(meter.FirstLine().empty());
    // Above 2.65 V at the start; clear only once 0.02 V below it.
    ChildProgram decoder =
        StartDecoder(profile, {"--port", QString::number(kPort), "--limit",
                               "voltage>2.65,hysteresis=20mV", "--limit", "voltage<2.4"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return decoder.Output().find("\tbelow 2.4 V\t") != std::string::npos; }, kWaitMs))
        << decoder.Output();
    decoder.Signal(SIGTERM);
    ASSERT_EQ(decoder.Wait(), 0) << decoder.ErrorOutput();
    std::vector<std::string> events;
    for (const std::string& line : Lines(decoder.Output())) {
        const std::vector<std::string> fields = Fields(line, '\t');
        if (fields.size() == 6) {
            events.push_back(fields[2] + " " + fields[4]);
            if (fields[2] == "clear") {
                EXPECT_LE(std::stod(fields[5]), 2.63) << line;
            }
        }
    }
    // The high alarm rose at once and cleared; the run went on to the low one.
    const std::vector<std::string> expected = {"rise above 2.65 V", "clear above 2.65 V",
                                               "rise below 2.4 V"};
    EXPECT_EQ(events, expected) << decoder.Output();
}

// A command gets the alarm's facts as they are, whatever they hold, and a failing or missing one
// is told while the readings go on.
TEST(DecodeAlarm, CommandsGetTheFactsInTheirEnvironmentAndFailuresStopNothing) {
    TestProfile profile;
    ChildProgram meter(
        QStringLiteral(SIM_TOOL),
        {"--link", profile.WorkFile("meter"), "--voltage", "2700", "--voltage-ramp", "-30000"}, {},
        profile.WorkDir());
    ASSERT_FALSE(meter.FirstLine().empty());
    // The port's device path made of shell syntax, through a profile folder of that name: it
    // reaches the command as a value, never as code.
    const QString hostile = profile.WorkFile(QStringLiteral("m;touch pwned;$(touch pwned2)`x`"));
    ASSERT_TRUE(QDir().mkpath(hostile + "/Halvorn"));
    ASSERT_TRUE(
        QFile::link(profile.WorkFile("meter"), hostile + "/Halvorn/com" + QString::number(kPort)));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), hostile);

    const QString facts = profile.WorkFile(QStringLiteral("facts.txt"));
    const QString writesFacts = QStringLiteral(
        "voltage<2.6,command=printf '%s\\n' \"$TOLVEX_METER_DEVICE\" \"$TOLVEX_ALARM_VALUE\" > "
        "facts.txt; exit 7");
    ChildProgram decoder(QStringLiteral(DECODE_TOOL),
                         {"--csv", "--port", QString::number(kPort), "--limit", writesFacts,
                          "--limit", "voltage>2.65,command=/nonexistent/alarm-program"},
                         environment, profile.WorkDir());
    const auto toldBoth = [&] {
        const std::string told = decoder.ErrorOutput();
        return told.find("(status 127)") != std::string::npos &&
               told.find("status 7.") != std::string::npos;
    };
    ASSERT_TRUE(QTest::qWaitFor(toldBoth, 2 * kWaitMs)) << decoder.ErrorOutput();
    const std::string told = decoder.ErrorOutput();
    EXPECT_NE(told.find("The alarm command \"/nonexistent/alarm-program\" could not be run: not "
                        "found (status 127)."),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("failed with status 7."), std::string::npos) << told;
    // Readings still come after both were told.
    const std::size_t rowsThen = Lines(decoder.Output()).size();
    EXPECT_GT(Lines(decoder.WaitForLines(rowsThen + 3)).size(), rowsThen + 2);
    decoder.Signal(SIGTERM);
    EXPECT_EQ(decoder.Wait(), 0);

    QFile written(facts);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const std::vector<std::string> got = Lines(written.readAll().toStdString());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (hostile + "/Halvorn/com" + QString::number(kPort)).toStdString());
    EXPECT_LT(std::stod(got[1]), 2.6);
    EXPECT_FALSE(QFile::exists(profile.WorkFile(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(profile.WorkFile(QStringLiteral("pwned2"))));
}

TEST(DecodeAlarm, LimitsThatDoNotHoldAreBadUse) {
    const struct {
        QStringList arguments;
        const char* complaint;
    } cases[] = {
        {{"--limit", "voltage<3"}, "--limit and --stop-on-alarm watch a meter: they need --port N"},
        {{"--port", "4", "--stop-on-alarm"}, "--stop-on-alarm needs a --limit"},
        {{"--port", "4", "--limit", "voltage<three"},
         "--limit 'voltage<three': The limit \"three\" of voltage is not a number of V."},
        {{"--port", "4", "--limit", "voltage<4", "--limit", "voltage>3"},
         "--limit: The low limit of voltage, 4 V, is not below its high limit, 3 V."},
        {{"--port", "4", "--limit", "voltage<3", "--limit", "voltage>4,hysteresis=1.5"},
         "--limit: The hysteresis of the high limit of voltage, 1.5 V, is not smaller than the "
         "band between the limits, 1 V."},
        {{"--port", "4", "--limit", "current>1A,command="}, "The limit's command is empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        TestProfile profile;
        ChildProgram decoder = StartDecoder(profile, c.arguments);
        EXPECT_EQ(decoder.Wait(), 2);
        EXPECT_NE(decoder.ErrorOutput().find(c.complaint), std::string::npos)
            << decoder.ErrorOutput();
        EXPECT_EQ(decoder.Output(), "");
    }
}

}  // namespace
