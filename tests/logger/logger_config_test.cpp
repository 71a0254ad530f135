// SPDX-License-Identifier: MIT
#include "logger/logger_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(LoggerConfig, ReadsMetersTheirLimitsAndCalibrationsTheStoreAndTheBroker) {
    LoggerConfig config;
    ASSERT_EQ(ParseLoggerConfig(R"(# two meters on a converter
[Meters]
input = 1
output = 2

[Limits]
output = voltage<4.75,delay=3
output = voltage>5.25
input = current>2A

[Calibration]
output = /etc/tolvexusb/output.cal

[History]
file = /var/tmp/bench.sqlite
retention-days = 30

[MQTT]
url = mqtt://127.0.0.1:1884
user = bench
password-file = /etc/tolvexusb/mqtt-password
base = lab/bench
every-reading = yes
)",
                                config),
              "");
    ASSERT_EQ(config.meters.size(), 2u);
    EXPECT_EQ(config.meters[0].name, "input");
    EXPECT_EQ(config.meters[0].port, 1);
    EXPECT_EQ(config.meters[0].limits.size(), 1u);
    EXPECT_EQ(config.meters[1].port, 2);
    ASSERT_EQ(config.meters[1].limits.size(), 2u);
    EXPECT_EQ(config.meters[1].limits[0].delayReadings, 3);
    EXPECT_EQ(config.meters[1].calibrationFile, "/etc/tolvexusb/output.cal");
    EXPECT_EQ(config.historyFile, "/var/tmp/bench.sqlite");
    EXPECT_EQ(config.retentionDays, 30);
    EXPECT_EQ(config.mqtt.url, "mqtt://127.0.0.1:1884");
    EXPECT_EQ(config.mqtt.user, "bench");
    EXPECT_EQ(config.mqtt.base, "lab/bench");
    EXPECT_TRUE(config.mqtt.everyReading);
    EXPECT_EQ(CheckLoggerConfig(config), "");
}

TEST(LoggerConfig, EachMistakeIsNamedWithItsLine) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"[Meters]\nbench 1\n", "line 2: \"bench 1\" is not KEY = VALUE."},
        {"bench = 1\n", "line 1: an entry before the first [section]."},
        {"[Meter]\n", "line 1: unknown section [Meter]"},
        {"[Meters]\nbench = 10\n", "line 2: [Meters] a meter is NAME=PORT"},
        {"[Meters]\n = 1\n", "a meter is NAME=PORT"},
        {"[Meters]\na = 1\na = 2\n", "line 3: [Meters] the meter \"a\" is named twice."},
        {"[Meters]\na = 1\n[Limits]\nb = voltage<3\n", "\"b\", which is not a meter"},
        {"[Meters]\na = 1\n[Limits]\na = voltage=3\n", "line 4: [Limits] The limit"},
        {"[MQTT]\npassword = secret\n", "put it in a file of its own"},
        {"[MQTT]\nevery-reading = often\n", "every-reading needs yes or no"},
        {"[History]\nretention-days = 0\n", "1 or more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LoggerConfig config;
        const std::string reason = ParseLoggerConfig(c.text, config);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(LoggerConfig, TheMetersTakenTogether) {
    LoggerConfig none;
    EXPECT_NE(CheckLoggerConfig(none).find("no meter to log"), std::string::npos);

    LoggerConfig shared;
    ASSERT_EQ(AddMeter("a=1", shared), "");
    ASSERT_EQ(AddMeter("b=1", shared), "");
    EXPECT_NE(CheckLoggerConfig(shared).find("two meters on port 1"), std::string::npos);

    LoggerConfig band;
    ASSERT_EQ(ParseLoggerConfig("[Meters]\na=1\n[Limits]\na=voltage<5\na=voltage>4\n", band), "");
    EXPECT_NE(CheckLoggerConfig(band).find("meter \"a\": The low limit"), std::string::npos)
        << CheckLoggerConfig(band);

    LoggerConfig control;
    EXPECT_NE(AddMeter(std::string("a\nb=1"), control), "");
}

// A pipe with no writer would hold the service at its start; a folder is a mistake.
TEST(LoggerConfig, OnlyARegularFileIsReadAsAConfiguration) {
    char pattern[] = "/tmp/tolvex-logger-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    LoggerConfig config;
    EXPECT_NE(ReadLoggerConfig(fifo, config).find("is not a regular file"), std::string::npos);
    EXPECT_NE(ReadLoggerConfig(folder.string(), config).find("is not a regular file"),
              std::string::npos);
    EXPECT_NE(
        ReadLoggerConfig((folder / "missing").string(), config).find("No such file or directory"),
        std::string::npos);

    const std::string file = (folder / "logger.conf").string();
    std::ofstream(file) << "[Meters]\nbench = 3\n[Calibration]\nbench = ~/bench.cal\n";
    ASSERT_EQ(ReadLoggerConfig(file, config), "");
    ASSERT_EQ(config.meters.size(), 1u);
    EXPECT_EQ(config.meters[0].calibrationFile, std::string(std::getenv("HOME")) + "/bench.cal");

    std::ofstream(file) << "[Meters]\nbench = 3\nbench = 4\n";
    LoggerConfig again;
    EXPECT_EQ(ReadLoggerConfig(file, again).rfind(file + ", line 3:", 0), 0u);
    std::filesystem::remove_all(folder);
}

}  // namespace
