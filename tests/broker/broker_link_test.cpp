// SPDX-License-Identifier: MIT
// The broker link against a real mosquitto of the test's own.
#include "broker/broker_link.h"
#include "broker/broker_sink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <mosquitto.h>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <variant>

#include "test_broker.h"
#include "tests/support/child_program.h"
#include "tests/support/wait.h"

namespace {

constexpr const char* kStatus = "tolvexusb/bench/status";

BrokerSettings SettingsFor(const std::string& url) {
    BrokerSettings settings;
    settings.url = std::get<BrokerUrl>(ParseBrokerUrl(url));
    settings.keepalive = std::chrono::seconds(5);
    settings.longestBackoff = std::chrono::seconds(2);
    return settings;
}

bool Has(const std::vector<LinkEvent>& events, LinkNotice notice) {
    return std::any_of(events.begin(), events.end(),
                       [&](const LinkEvent& e) { return e.notice == notice; });
}

// Gathers the link's notices while waiting for one of them.
bool WaitForNotice(CBrokerLink& link, LinkNotice notice, std::vector<LinkEvent>& all) {
    return QTest::qWaitFor(
        [&] {
            for (LinkEvent& e : link.TakeNotices()) {
                all.push_back(std::move(e));
            }
            return Has(all, notice);
        },
        3 * kWaitMs);
}

class BrokerLinkTest : public testing::Test {
  protected:
    void SetUp() override {
        if (TestBroker::Program().isEmpty()) {
            GTEST_SKIP() << "no mosquitto broker here (Debian's package mosquitto)";
        }
        ASSERT_TRUE(broker_.Start()) << broker_.Log();
    }

    TestBroker broker_;
};

TEST_F(BrokerLinkTest, OnlineRetainedWithDiscoveryThenWhatItPublishesThenOfflineAtItsEnd) {
    const std::vector<BrokerMessage> discovery = {
        {"homeassistant/sensor/tolvexusb_bench/voltage/config", "{\"a\":1}", 1, true}};
    {
        CBrokerLink link(SettingsFor(broker_.Url()), kStatus, discovery);
        ASSERT_EQ(link.Start(), "");
        std::vector<LinkEvent> events;
        ASSERT_TRUE(WaitForNotice(link, LinkNotice::kConnected, events));
        EXPECT_TRUE(link.Connected());

        // Someone who comes later sees the retained status and discovery at once.
        TestSubscriber late(broker_.Port());
        ASSERT_TRUE(QTest::qWaitFor([&] { return late.On(kStatus).size() == 1; }, kWaitMs));
        EXPECT_EQ(late.On(kStatus), std::vector<std::string>{"online"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !late.On(discovery[0].topic).empty(); }, kWaitMs));
        const std::vector<SeenMessage> seen = late.Seen();
        EXPECT_TRUE(
            std::all_of(seen.begin(), seen.end(), [](const SeenMessage& m) { return m.retained; }));

        ASSERT_TRUE(QTest::qWaitFor([&] { return late.Subscribed(); }, kWaitMs));
        ASSERT_TRUE(link.Publish({"tolvexusb/bench/state", "{\"voltage_V\":5.012}", 0, false}));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !late.On("tolvexusb/bench/state").empty(); }, kWaitMs));
        EXPECT_EQ(late.On("tolvexusb/bench/state")[0], "{\"voltage_V\":5.012}");
    }
    TestSubscriber after(broker_.Port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !after.On(kStatus).empty(); }, kWaitMs));
    EXPECT_EQ(after.On(kStatus), std::vector<std::string>{"offline"});
}

TEST_F(BrokerLinkTest, AProgramKilledOutrightIsMarkedOfflineByItsLastWill) {
    ChildProgram probe(QStringLiteral(TOLVEX_LINK_PROBE),
                       {QString::fromStdString(broker_.Url()), QString::fromLatin1(kStatus)});
    ASSERT_EQ(probe.FirstLine(), "connected");
    TestSubscriber watcher(broker_.Port(), kStatus);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.On(kStatus).size() == 1; }, kWaitMs));
    EXPECT_EQ(watcher.On(kStatus)[0], "online");
    probe.Signal(SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.On(kStatus).size() == 2; }, 3 * kWaitMs));
    EXPECT_EQ(watcher.On(kStatus)[1], "offline");
}

// Answers each connection at `port` as a broker that is not ready yet: a CONNACK that refuses
// with "server unavailable", and the connection closed. A test knows that attempts were made.
class UnavailablePeer {
  public:
    explicit UnavailablePeer(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 8) == 0;
    }
    ~UnavailablePeer() { ::close(fd_); }
    UnavailablePeer(const UnavailablePeer&) = delete;
    UnavailablePeer& operator=(const UnavailablePeer&) = delete;

    bool Listening() const { return listening_; }
    // Waits for one connection, and refuses it.
    bool RefuseOne() {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, 3 * kWaitMs) != 1) {
            return false;
        }
        const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            return false;
        }
        // Whatever the client sent first is left unread.
        constexpr unsigned char kUnavailable[] = {0x20, 0x02, 0x00, 0x03};
        const bool sent = ::write(peer, kUnavailable, sizeof kUnavailable) ==
                          static_cast<ssize_t>(sizeof kUnavailable);
        ::close(peer);
        return sent;
    }

  private:
    int fd_ = -1;
    bool listening_ = false;
};

TEST_F(BrokerLinkTest, ABrokerThatGoesAwayIsToldOnceAndTakenUpAgainWhenItIsBack) {
    CBrokerLink link(SettingsFor(broker_.Url()), kStatus, {});
    ASSERT_EQ(link.Start(), "");
    std::vector<LinkEvent> events;
    ASSERT_TRUE(WaitForNotice(link, LinkNotice::kConnected, events));
    events.clear();

    broker_.Kill();
    ASSERT_TRUE(WaitForNotice(link, LinkNotice::kLost, events));
    EXPECT_FALSE(link.Connected());
    EXPECT_FALSE(link.Publish({"tolvexusb/bench/state", "{}", 0, false}));
    // Attempts fail while the broker is away, for a reason other than the loss's.
    {
        UnavailablePeer peer(broker_.Port());
        ASSERT_TRUE(peer.Listening());
        ASSERT_TRUE(peer.RefuseOne());
        ASSERT_TRUE(peer.RefuseOne());
    }

    ASSERT_TRUE(broker_.Start()) << broker_.Log();
    ASSERT_TRUE(WaitForNotice(link, LinkNotice::kConnected, events));
    TestSubscriber watcher(broker_.Port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.On(kStatus).size() == 1; }, kWaitMs));
    EXPECT_EQ(watcher.On(kStatus)[0], "online");
    // One notice when the link was lost and one when it was back, whatever failed between.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].notice, LinkNotice::kLost);
    EXPECT_EQ(events[1].notice, LinkNotice::kConnected);
}

// Connects to the broker at `port` as `clientId` and goes again: the broker drops the client
// that had the same name, as a broker that drops every connection does.
bool TakeOver(int port, const std::string& clientId) {
    bool accepted = false;
    mosquitto* mosq = mosquitto_new(clientId.c_str(), true, &accepted);
    mosquitto_connect_callback_set(
        mosq, [](mosquitto*, void* flag, int code) { *static_cast<bool*>(flag) = code == 0; });
    bool done = mosquitto_connect(mosq, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS &&
                QTest::qWaitFor(
                    [&] {
                        mosquitto_loop(mosq, 50, 1);
                        return accepted;
                    },
                    kWaitMs);
    mosquitto_disconnect(mosq);
    mosquitto_destroy(mosq);
    return done;
}

TEST_F(BrokerLinkTest, ABrokerThatDropsEveryConnectionIsAskedLessAndLessOftenAndToldOnceEachTime) {
    BrokerSettings settings = SettingsFor(broker_.Url());
    settings.clientId = "tolvexusb-bench";
    settings.longestBackoff = std::chrono::seconds(4);
    TestSubscriber watcher(broker_.Port(), kStatus);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.Subscribed(); }, kWaitMs));
    CBrokerLink link(settings, kStatus, {});
    ASSERT_EQ(link.Start(), "");
    const auto onlines = [&] {
        const std::vector<std::string> seen = watcher.On(kStatus);
        return static_cast<std::size_t>(std::count(seen.begin(), seen.end(), "online"));
    };
    // Each connection dropped as soon as the link is online on it.
    constexpr std::size_t kConnections = 6;
    std::vector<std::chrono::steady_clock::time_point> times;
    std::vector<LinkEvent> events;
    for (std::size_t i = 1; i <= kConnections; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return onlines() == i; }, 3 * kWaitMs)) << i;
        times.push_back(std::chrono::steady_clock::now());
        ASSERT_TRUE(TakeOver(broker_.Port(), settings.clientId));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (LinkEvent& e : link.TakeNotices()) {
                events.push_back(std::move(e));
            }
            return std::count_if(events.begin(), events.end(), [](const LinkEvent& e) {
                       return e.notice == LinkNotice::kLost;
                   }) == static_cast<long>(kConnections);
        },
        3 * kWaitMs));
    // One notice when it is up and one when it is lost, each time, and nothing more.
    ASSERT_EQ(events.size(), 2 * kConnections);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].notice, i % 2 == 0 ? LinkNotice::kConnected : LinkNotice::kLost) << i;
    }
    // The waits before the next attempt double, 1, 2 and then 4 s, the longest here: none of
    // those connections held.
    const double waits[] = {1, 2, 4, 4, 4};
    for (std::size_t i = 1; i < times.size(); ++i) {
        const std::chrono::duration<double> gap = times[i] - times[i - 1];
        EXPECT_GE(gap.count(), waits[i - 1] - 0.25) << "before connection " << i + 1;
    }
}

TEST_F(BrokerLinkTest, HomeAssistantComingOnlineGetsDiscoveryAgainAndNothingElseDoes) {
    const std::string topic = "homeassistant/sensor/tolvexusb_bench/voltage/config";
    CBrokerLink link(SettingsFor(broker_.Url()), kStatus, {{topic, "{}", 1, true}});
    ASSERT_EQ(link.Start(), "");
    std::vector<LinkEvent> events;
    ASSERT_TRUE(WaitForNotice(link, LinkNotice::kConnected, events));
    TestSubscriber watcher(broker_.Port(), topic);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.On(topic).size() == 1; }, kWaitMs));

    // Oversized, empty, unlike "online" or binary: nothing happens, nothing breaks.
    for (const std::string& payload :
         {std::string(100000, 'x'), std::string(), std::string("offline"),
          std::string("onlin\0e", 7), std::string("ONLINE")}) {
        watcher.Publish("homeassistant/status", payload);
    }
    watcher.Publish("homeassistant/status", "online");
    ASSERT_TRUE(WaitForNotice(link, LinkNotice::kDiscoveryAsked, events));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.On(topic).size() == 2; }, kWaitMs));
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(),
                      [](const LinkEvent& e) { return e.notice == LinkNotice::kDiscoveryAsked; }),
        1);
    EXPECT_TRUE(link.Connected());
}

TEST_F(BrokerLinkTest, ARefusedLoginIsToldWithItsReason) {
    TestBroker guarded;
    const QString passwords = guarded.Folder() + QStringLiteral("/passwords");
    ASSERT_EQ(QProcess::execute(QStringLiteral("mosquitto_passwd"),
                                {QStringLiteral("-b"), QStringLiteral("-c"), passwords,
                                 QStringLiteral("bench"), QStringLiteral("right")}),
              0);
    guarded.Configure("password_file " + passwords.toStdString() + "\n", false);
    ASSERT_TRUE(guarded.Start()) << guarded.Log();
    BrokerSettings settings = SettingsFor(guarded.Url());
    settings.user = "bench";
    settings.password = "wrong";
    CBrokerLink link(settings, kStatus, {});
    ASSERT_EQ(link.Start(), "");
    std::vector<LinkEvent> events;
    ASSERT_TRUE(WaitForNotice(link, LinkNotice::kLost, events));
    EXPECT_FALSE(link.Connected());
    EXPECT_NE(events.front().reason.find("not authorised"), std::string::npos)
        << events.front().reason;

    settings.password = "right";
    CBrokerLink welcome(settings, kStatus, {});
    ASSERT_EQ(welcome.Start(), "");
    events.clear();
    ASSERT_TRUE(WaitForNotice(welcome, LinkNotice::kConnected, events));
}

// A certificate authority and a server certificate for 127.0.0.1, made for the test.
bool MakeCertificates(const QString& folder, const QString& authorityName) {
    const QString script = QStringLiteral(
        "set -e; cd \"$1\"; "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout $2.key -out $2.crt -subj /CN=$2 "
        "-days 2 2>/dev/null; "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
        "-subj /CN=127.0.0.1 2>/dev/null; "
        "printf 'subjectAltName=IP:127.0.0.1\\n' > san.ext; "
        "openssl x509 -req -in server.csr -CA $2.crt -CAkey $2.key -CAcreateserial "
        "-out server.crt -days 2 -extfile san.ext 2>/dev/null");
    return QProcess::execute(
               QStringLiteral("bash"),
               {QStringLiteral("-c"), script, QStringLiteral("make"), folder, authorityName}) == 0;
}

TEST_F(BrokerLinkTest, OverTlsItTrustsTheAuthorityItIsGivenAndNoOther) {
    TestBroker secure;
    ASSERT_TRUE(MakeCertificates(secure.Folder(), QStringLiteral("ca")));
    const std::string folder = secure.Folder().toStdString();
    secure.Configure("cafile " + folder + "/ca.crt\ncertfile " + folder + "/server.crt\nkeyfile " +
                         folder + "/server.key\n",
                     true);
    ASSERT_TRUE(secure.Start()) << secure.Log();

    BrokerSettings settings = SettingsFor(secure.Url("mqtts"));
    settings.caFile = folder + "/ca.crt";
    {
        CBrokerLink link(settings, kStatus, {});
        ASSERT_EQ(link.Start(), "");
        std::vector<LinkEvent> events;
        ASSERT_TRUE(WaitForNotice(link, LinkNotice::kConnected, events));
    }

    // An authority of someone else's: refused, said once, and the link ends cleanly.
    ASSERT_TRUE(MakeCertificates(broker_.Folder(), QStringLiteral("other")));
    settings.caFile = broker_.Folder().toStdString() + "/other.crt";
    CBrokerLink stranger(settings, kStatus, {});
    ASSERT_EQ(stranger.Start(), "");
    std::vector<LinkEvent> events;
    ASSERT_TRUE(WaitForNotice(stranger, LinkNotice::kLost, events));
    EXPECT_FALSE(stranger.Connected());

    settings.caFile = secure.Folder().toStdString() + "/missing.crt";
    CBrokerLink missing(settings, kStatus, {});
    EXPECT_NE(missing.Start(), "");
}

// A port that takes the connection and never says a word: the caller is never held, and the
// loss is told in plain words once the keepalive has run out.
TEST(BrokerLinkSilentPeer, APeerThatNeverAnswersHoldsNothingAndTheLinkEndsAllTheSame) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 8), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    {
        CBrokerLink link(SettingsFor(url), kStatus, {});
        ASSERT_EQ(link.Start(), "");
        EXPECT_FALSE(link.Publish({"tolvexusb/bench/state", "{}", 0, false}));
        EXPECT_FALSE(link.Connected());
        std::vector<LinkEvent> events;
        ASSERT_TRUE(WaitForNotice(link, LinkNotice::kLost, events));
        EXPECT_EQ(events.front().reason, "The broker did not answer in time.");
    }
    ::close(server);
}

}  // namespace

namespace {

MeterReading SinkReading(std::int32_t millivolts, std::int32_t milliamperes) {
    MeterReading r;
    r.voltageLetter = 'C';
    r.voltage = millivolts;
    r.voltageMark = '+';
    r.currentLetter = 'C';
    r.highCurrent = true;
    r.current = milliamperes;
    r.currentMark = '+';
    r.currentKnown = true;
    return r;
}

class BrokerSinkTest : public BrokerLinkTest {
  protected:
    std::unique_ptr<CBrokerSink> MakeSink(bool everyReading) {
        BrokerSinkSettings settings;
        settings.link = SettingsFor(broker_.Url());
        settings.everyReading = everyReading;
        settings.version = "1.1.0";
        auto sink = std::make_unique<CBrokerSink>(
            settings, meter_, [this](const std::string& text) { said_.push_back(text); });
        EXPECT_EQ(sink->Start(), "");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                sink->OnStatusTick(clock_.Now());
                return sink->Connected();
            },
            kWaitMs));
        return sink;
    }
    void Feed(CBrokerSink& sink, std::int32_t millivolts) {
        clock_.Advance(std::chrono::milliseconds(205));
        StampedReading reading;
        reading.stamp = clock_.Now();
        reading.meter = &meter_;
        reading.reading = SinkReading(millivolts, 500);
        sink.OnReading(reading);
    }

    MeterIdentity meter_{"bench", "/dev/ttyUSB0"};
    CSettableClock clock_{std::chrono::system_clock::time_point(std::chrono::hours(500000))};
    std::vector<std::string> said_;
};

TEST_F(BrokerSinkTest, OneStateMessageASecondWithTheSpreadOfItsReadings) {
    TestSubscriber watcher(broker_.Port(), "tolvexusb/bench/state");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.Subscribed(); }, kWaitMs));
    std::unique_ptr<CBrokerSink> sink = MakeSink(false);
    // Eleven readings 205 ms apart: two whole seconds of five, and one more begun.
    for (int i = 0; i < 11; ++i) {
        Feed(*sink, 5000 + 10 * i);
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return watcher.On("tolvexusb/bench/state").size() == 2; }, kWaitMs));
    const std::vector<std::string> states = watcher.On("tolvexusb/bench/state");
    EXPECT_NE(states[0].find("\"readings\":5"), std::string::npos) << states[0];
    EXPECT_NE(states[0].find("\"voltage_V_min\":5,"), std::string::npos) << states[0];
    EXPECT_NE(states[0].find("\"voltage_V_max\":5.04,"), std::string::npos) << states[0];
    EXPECT_NE(states[1].find("\"voltage_V_min\":5.05,"), std::string::npos) << states[1];
    ASSERT_FALSE(said_.empty());
    EXPECT_EQ(said_.front(), "MQTT: connected to 127.0.0.1.");
}

TEST_F(BrokerSinkTest, EveryReadingWhenAskedAndAlarmsAtQosOne) {
    TestSubscriber watcher(broker_.Port(), "tolvexusb/bench/#");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.Subscribed(); }, kWaitMs));
    std::unique_ptr<CBrokerSink> sink = MakeSink(true);
    for (int i = 0; i < 3; ++i) {
        Feed(*sink, 3100 - 100 * i);
    }
    LimitSetting limit;
    limit.threshold = 3.0;
    AlarmNotice notice;
    notice.stamp = clock_.Now();
    notice.meter = &meter_;
    notice.limit = &limit;
    notice.event = {AlarmEventKind::kRise, 2.9};
    notice.unit = "V";
    sink->OnAlarm(notice);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return watcher.On("tolvexusb/bench/state").size() == 3 &&
                   watcher.On("tolvexusb/bench/alarm").size() == 1;
        },
        kWaitMs));
    EXPECT_NE(watcher.On("tolvexusb/bench/state")[2].find("\"voltage_V\":2.900,"),
              std::string::npos);
    const std::string alarm = watcher.On("tolvexusb/bench/alarm")[0];
    EXPECT_NE(alarm.find("\"event\":\"rise\""), std::string::npos) << alarm;
    EXPECT_NE(alarm.find("\"channel\":\"voltage\""), std::string::npos) << alarm;
    EXPECT_NE(alarm.find("\"value\":2.9,"), std::string::npos) << alarm;
    EXPECT_EQ(sink->Missed(), 0);

    broker_.Kill();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sink->OnStatusTick(clock_.Now());
            return !sink->Connected();
        },
        kWaitMs));
    Feed(*sink, 3000);
    EXPECT_EQ(sink->Missed(), 1);
    EXPECT_NE(said_.back().find("MQTT: no connection to 127.0.0.1"), std::string::npos)
        << said_.back();
}

}  // namespace
