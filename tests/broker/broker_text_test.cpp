// SPDX-License-Identifier: MIT
// Addresses, topics and payloads: what the broker is told, checked field by field.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <string>
#include <variant>

#include "broker/broker_url.h"
#include "broker/discovery.h"
#include "broker/json_object.h"
#include "broker/state_message.h"
#include "broker/topic.h"

namespace {

QJsonObject Parsed(const std::string& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    EXPECT_TRUE(document.isObject()) << json;
    return document.object();
}

struct UrlCase {
    const char* name;
    const char* text;
    BrokerUrl url;
    const char* refusal;  // a part of the reason; empty when accepted
};

class BrokerUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(BrokerUrlTest, IsReadOrRefusedWithAReason) {
    const UrlCase& c = GetParam();
    const auto parsed = ParseBrokerUrl(c.text);
    if (std::string(c.refusal).empty()) {
        ASSERT_TRUE(std::holds_alternative<BrokerUrl>(parsed)) << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<BrokerUrl>(parsed), c.url);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        EXPECT_NE(std::get<std::string>(parsed).find(c.refusal), std::string::npos)
            << std::get<std::string>(parsed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, BrokerUrlTest,
    testing::Values(UrlCase{"plain", "mqtt://broker.lan", {"broker.lan", 1883, false}, ""},
                    UrlCase{"with_port", "mqtt://127.0.0.1:1884", {"127.0.0.1", 1884, false}, ""},
                    UrlCase{
                        "tls_default_port", "mqtts://broker.lan/", {"broker.lan", 8883, true}, ""},
                    UrlCase{"ipv6", "mqtt://[::1]:1900", {"::1", 1900, false}, ""},
                    UrlCase{"unknown_scheme", "http://broker.lan", {}, "neither mqtt://"},
                    UrlCase{"no_scheme", "broker.lan:1883", {}, "neither mqtt://"},
                    UrlCase{"password_inside", "mqtt://user:secret@broker.lan", {}, "password"},
                    UrlCase{"no_host", "mqtt://:1883", {}, "no host"},
                    UrlCase{"empty", "mqtt://", {}, "no host"},
                    UrlCase{"path", "mqtt://broker.lan/x/y", {}, "with a path"},
                    UrlCase{"port_zero", "mqtt://broker.lan:0", {}, "1 to 65535"},
                    UrlCase{"port_too_big", "mqtt://broker.lan:65536", {}, "1 to 65535"},
                    UrlCase{"port_empty", "mqtt://broker.lan:", {}, "1 to 65535"},
                    UrlCase{"port_not_a_number", "mqtt://broker.lan:12ab", {}, "1 to 65535"},
                    UrlCase{"open_bracket", "mqtt://[::1:1883", {}, "does not close"}),
    [](const testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

TEST(TopicLevel, MakesAnyNameOneLevelWithoutWildcards) {
    const struct {
        std::string name;
        const char* level;
        const char* id;
    } cases[] = {
        {"bench", "bench", "bench"},
        {"in+out", "in_out", "in_out"},
        {"all#", "all_", "all_"},
        {"lab/bench", "lab_bench", "lab_bench"},
        {std::string("nul\0byte", 8), "nul_byte", "nul_byte"},
        {"Bench 2 (Ä)", "Bench 2 (Ä)", "bench_2_____"},
        {"", "meter", "meter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TopicLevel(c.name), c.level);
        EXPECT_EQ(DiscoveryId(c.name), c.id);
    }
    EXPECT_EQ(CheckTopicBase("lab/bench"), "");
    EXPECT_NE(CheckTopicBase("lab//bench"), "");
    EXPECT_NE(CheckTopicBase("lab/+"), "");
    EXPECT_NE(CheckTopicBase("/lab"), "");
    EXPECT_NE(CheckTopicBase(""), "");
}

TEST(JsonObject, EscapesWhatJsonMustAndWritesNoInfiniteNumber) {
    CJsonObject json;
    json.Text("name", std::string("a\"b\\c\nd\x01", 8)).Number("bad", 1.0 / 0.0).Integer("n", -3);
    const QJsonObject parsed = Parsed(json.Json());
    EXPECT_EQ(parsed.value("name").toString(), QString::fromLatin1("a\"b\\c\nd\x01"));
    EXPECT_TRUE(parsed.value("bad").isNull());
    EXPECT_EQ(parsed.value("n").toInt(), -3);
}

MeterReading Reading(std::int32_t millivolts, char voltageMark, std::int32_t milliamperes,
                     char currentMark) {
    MeterReading r;
    r.voltageLetter = 'C';
    r.voltage = millivolts;
    r.voltageMark = voltageMark;
    r.currentLetter = 'C';
    r.highCurrent = true;
    r.current = milliamperes;
    r.currentMark = currentMark;
    r.currentKnown = true;
    return r;
}

const auto kNoon = std::chrono::sys_days{std::chrono::year{2027} / 1 / 2} + std::chrono::hours(12) +
                   std::chrono::milliseconds(345);

TEST(StateMessage, OneReadingCarriesItsExactSignedValuesUnderTheCsvNames) {
    const std::string json =
        ReadingStateJson({kNoon, Reading(27, '-', 500, '+'), true}, std::nullopt, false);
    // Every digit as the meter gave it, negative where the reading is steadily negative.
    EXPECT_NE(json.find("\"voltage_V\":-0.027,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"current_A\":0.500,"), std::string::npos) << json;
    const QJsonObject state = Parsed(json);
    EXPECT_EQ(state.value("time").toString(), "2027-01-02T12:00:00.345Z");
    EXPECT_DOUBLE_EQ(state.value("power_W").toDouble(), -0.0135);
    EXPECT_FALSE(state.contains("power_VA"));
    EXPECT_EQ(state.value("voltage_mark").toString(), "-");
    EXPECT_EQ(state.value("current_range").toString(), "C");
    EXPECT_EQ(state.value("input").toString(), "high");
    EXPECT_TRUE(state.value("calibrated").toBool());
    EXPECT_FALSE(state.contains("late"));

    const QJsonObject ac = Parsed(ReadingStateJson({kNoon, Reading(230000, '~', 100, '~'), false},
                                                   EnergyTotals{0.5, 1.25, 0, 1000, 5}, true));
    EXPECT_DOUBLE_EQ(ac.value("power_VA").toDouble(), 23.0);
    EXPECT_FALSE(ac.contains("power_W"));
    EXPECT_DOUBLE_EQ(ac.value("energy_Wh").toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(ac.value("charge_Ah").toDouble(), 0.5);
    EXPECT_TRUE(ac.value("late").toBool());
}

TEST(StateMessage, ASecondOfReadingsIsTheirMeanWithTheirSmallestAndLargest) {
    CStateWindow window;
    EXPECT_TRUE(window.Empty());
    window.Add({kNoon, Reading(5000, '+', 100, '+'), false});
    window.Add({kNoon + std::chrono::milliseconds(205), Reading(5200, '+', 300, '+'), false});
    window.Add({kNoon + std::chrono::milliseconds(410), Reading(4900, '+', 200, '-'), false});
    const QJsonObject state = Parsed(window.TakeJson(std::nullopt, false));
    EXPECT_TRUE(window.Empty());
    EXPECT_EQ(state.value("time").toString(), "2027-01-02T12:00:00.755Z");
    EXPECT_EQ(state.value("readings").toInt(), 3);
    EXPECT_NEAR(state.value("voltage_V").toDouble(), 5.033333333333, 1e-9);
    EXPECT_DOUBLE_EQ(state.value("voltage_V_min").toDouble(), 4.9);
    EXPECT_DOUBLE_EQ(state.value("voltage_V_max").toDouble(), 5.2);
    EXPECT_DOUBLE_EQ(state.value("current_A_min").toDouble(), -0.2);
    EXPECT_DOUBLE_EQ(state.value("power_W_max").toDouble(), 1.56);
    EXPECT_EQ(state.value("current_mark").toString(), "-");  // the last reading's
}

TEST(Discovery, EverySensorOfAMeterIsDescribedForHomeAssistant) {
    const std::vector<BrokerMessage> messages =
        DiscoveryMessages("tolvexusb", "Bench #2", 30, "1.1.0");
    ASSERT_EQ(messages.size(), 5u);
    const struct {
        const char* id;
        const char* key;
        const char* unit;
        const char* deviceClass;
        const char* stateClass;
    } expected[] = {
        {"voltage", "voltage_V", "V", "voltage", "measurement"},
        {"current", "current_A", "A", "current", "measurement"},
        {"power", "power_W", "W", "power", "measurement"},
        {"apparent_power", "power_VA", "VA", "apparent_power", "measurement"},
        {"energy", "energy_Wh", "Wh", "energy", "total_increasing"},
    };
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        const BrokerMessage& message = messages[i];
        EXPECT_EQ(message.topic, std::string("homeassistant/sensor/tolvexusb_bench__2/") +
                                     expected[i].id + "/config");
        EXPECT_TRUE(message.retain);
        const QJsonObject config = Parsed(message.payload);
        EXPECT_EQ(config.value("unique_id").toString().toStdString(),
                  std::string("tolvexusb_bench__2_") + expected[i].id);
        EXPECT_EQ(config.value("state_topic").toString(), "tolvexusb/Bench _2/state");
        EXPECT_EQ(config.value("availability_topic").toString(), "tolvexusb/Bench _2/status");
        EXPECT_EQ(config.value("unit_of_measurement").toString(), expected[i].unit);
        EXPECT_EQ(config.value("device_class").toString(), expected[i].deviceClass);
        EXPECT_EQ(config.value("state_class").toString(), expected[i].stateClass);
        EXPECT_EQ(config.value("expire_after").toInt(), 30);
        EXPECT_TRUE(config.value("value_template").toString().contains(expected[i].key));
        const QJsonObject device = config.value("device").toObject();
        EXPECT_EQ(device.value("identifiers").toArray().first().toString(), "tolvexusb_bench__2");
        EXPECT_EQ(device.value("name").toString(), "Bench #2");
        EXPECT_EQ(device.value("sw_version").toString(), "1.1.0");
    }
}

}  // namespace
