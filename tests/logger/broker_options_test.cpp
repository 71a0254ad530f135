// SPDX-License-Identifier: MIT
// The broker's options as the logger and the window read them, and the settings made of them.
#include "logger/broker_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "logger/broker_setup.h"
#include "tests/support/work_folder.h"

namespace {

TEST(BrokerOptions, AreTakenOutOfACommandLineAndTheRestLeftInOrder) {
    std::vector<std::string> words = {"--meter",
                                      "a=1",
                                      "--mqtt",
                                      "mqtt://h:1",
                                      "--mqtt-user",
                                      "lab",
                                      "--mqtt-base=lab/bench",
                                      "--mqtt-every-reading",
                                      "--mqtt-no-late",
                                      "--",
                                      "--mqtt"};
    MqttConfig config;
    std::vector<std::string> taken;
    ASSERT_EQ(TakeBrokerOptions(words, config, &taken), "");
    EXPECT_EQ(words, (std::vector<std::string>{"--meter", "a=1", "--", "--mqtt"}));
    EXPECT_EQ(config.url, "mqtt://h:1");
    EXPECT_EQ(config.user, "lab");
    EXPECT_EQ(config.base, "lab/bench");
    EXPECT_TRUE(config.everyReading);
    EXPECT_FALSE(config.replayLate);
    // What was taken says the same again over another configuration.
    MqttConfig again;
    ASSERT_EQ(TakeBrokerOptions(taken, again), "");
    EXPECT_EQ(again, config);
}

TEST(BrokerOptions, RefuseAPasswordAndAMissingValueWithoutRepeatingThem) {
    const std::vector<std::vector<std::string>> cases = {
        {"--mqtt-password", "hunter2"},
        {"--mqtt-password=hunter2"},
        {"--mqtt"},
        {"--mqtt-every-reading=yes"},
    };
    for (std::vector<std::string> words : cases) {
        SCOPED_TRACE(words.front());
        MqttConfig config;
        const std::string complaint = TakeBrokerOptions(words, config);
        EXPECT_NE(complaint, "");
        EXPECT_EQ(complaint.find("hunter2"), std::string::npos) << complaint;
    }
}

TEST(BrokerOptions, OnlyTheMqttSectionOfAProfileIsRead) {
    MqttConfig config;
    ASSERT_EQ(ReadMqttSection("[General]\nurl = nothing\n[MQTT]\nurl = mqtts://h\nbase = b\n"
                              "[Other]\nuser = x\n",
                              config),
              "");
    EXPECT_EQ(config.url, "mqtts://h");
    EXPECT_EQ(config.base, "b");
    EXPECT_EQ(config.user, "");
    EXPECT_NE(ReadMqttSection("[MQTT]\npassword = hunter2\n", config).find("line 2"),
              std::string::npos);
}

class BrokerSettingsTest : public testing::Test {
  protected:
    void TearDown() override { ::unsetenv(kPasswordVariable); }
    WorkFolder folder_;
};

TEST_F(BrokerSettingsTest, ThePasswordComesFromItsFileOrTheEnvironment) {
    const std::string file = folder_.File("password");
    std::ofstream(file) << "from-file\nsecond line\n";
    MqttConfig config;
    config.url = "mqtt://127.0.0.1";
    config.user = "lab";
    config.passwordFile = file;
    ::setenv(kPasswordVariable, "from-environment", 1);
    BrokerSinkSettings settings;
    ASSERT_EQ(MakeBrokerSettings(config, settings), "");
    EXPECT_EQ(settings.link.password, "from-file");
    EXPECT_EQ(settings.base, "tolvexusb");

    config.passwordFile.clear();
    ASSERT_EQ(MakeBrokerSettings(config, settings), "");
    EXPECT_EQ(settings.link.password, "from-environment");
}

TEST_F(BrokerSettingsTest, WhatCannotBeUsedIsSaidWithoutThePassword) {
    ::setenv(kPasswordVariable, "hunter2", 1);
    struct Case {
        std::string url, user, passwordFile, caFile, base;
        const char* said;
    };
    const Case cases[] = {
        {"ftp://127.0.0.1", "", "", "", "", "ftp://"},
        {"mqtt://127.0.0.1", "", "", "", "a/+/b", "wildcard"},
        {"mqtt://127.0.0.1", "", "", "", "", "without a user name"},
        {"mqtt://127.0.0.1", "u", folder_.File("none"), "", "", "password file"},
        {"mqtt://127.0.0.1", "u", "/dev/null", "", "", "not a small regular file"},
        {"mqtt://127.0.0.1", "u", "", "ca.pem", "", "mqtts://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        BrokerSinkSettings settings;
        MqttConfig config;
        config.url = c.url;
        config.user = c.user;
        config.passwordFile = c.passwordFile;
        config.caFile = c.caFile;
        config.base = c.base;
        const std::string failure = MakeBrokerSettings(config, settings);
        EXPECT_NE(failure.find(c.said), std::string::npos) << failure;
        EXPECT_EQ(failure.find("hunter2"), std::string::npos) << failure;
    }
}

}  // namespace
