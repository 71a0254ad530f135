// SPDX-License-Identifier: MIT
#include "test_broker.h"

#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include "tests/support/wait.h"

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

TestBroker::~TestBroker() {
    Kill();
}

QString TestBroker::Program() {
    return QStandardPaths::findExecutable(
        QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

bool TestBroker::Start() {
    if (Program().isEmpty()) {
        return false;
    }
    if (port_ == 0) {
        port_ = FreeLoopbackPort();
    }
    const QString config = folder_.filePath(QStringLiteral("mosquitto.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // As root the broker would become the user "mosquitto", who may not read the test's folder.
    std::string text = ::geteuid() == 0 ? "user root\n" : "";
    text += "per_listener_settings false\npersistence false\n";
    text += "listener " + std::to_string(port_) + " 127.0.0.1\n";
    text += std::string("allow_anonymous ") + (allowAnonymous_ ? "true" : "false") + "\n";
    text += extraConfig_;
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(Program(), {QStringLiteral("-c"), config});
    return process_.waitForStarted() && QTest::qWaitFor([&] { return Listening(); }, kWaitMs);
}

void TestBroker::Kill() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

std::string TestBroker::Url(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
}

std::string TestBroker::Log() {
    return process_.readAll().toStdString();
}

bool TestBroker::Listening() const {
    if (process_.state() != QProcess::Running) {
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

TestSubscriber::TestSubscriber(int port, const std::string& topic) : topic_(topic) {
    mosquitto_lib_init();
    mosq_ = mosquitto_new(nullptr, true, this);
    mosquitto_connect_callback_set(mosq_, &TestSubscriber::OnConnect);
    mosquitto_subscribe_callback_set(mosq_, &TestSubscriber::OnSubscribe);
    mosquitto_message_callback_set(mosq_, &TestSubscriber::OnMessage);
    mosquitto_connect(mosq_, "127.0.0.1", port, 30);
    mosquitto_loop_start(mosq_);
}

TestSubscriber::~TestSubscriber() {
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, true);
    mosquitto_destroy(mosq_);
}

bool TestSubscriber::Subscribed() const {
    std::lock_guard lock(mutex_);
    return subscribed_;
}

std::vector<SeenMessage> TestSubscriber::Seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

std::vector<std::string> TestSubscriber::On(const std::string& topic) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> payloads;
    for (const SeenMessage& message : seen_) {
        if (message.topic == topic) {
            payloads.push_back(message.payload);
        }
    }
    return payloads;
}

void TestSubscriber::Publish(const std::string& topic, const std::string& payload) {
    mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                      payload.data(), 1, false);
}

void TestSubscriber::OnConnect(mosquitto* mosq, void* self, int code) {
    if (code == 0) {
        mosquitto_subscribe(mosq, nullptr, static_cast<TestSubscriber*>(self)->topic_.c_str(), 1);
    }
}

void TestSubscriber::OnSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto* subscriber = static_cast<TestSubscriber*>(self);
    std::lock_guard lock(subscriber->mutex_);
    subscriber->subscribed_ = true;
}

void TestSubscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* subscriber = static_cast<TestSubscriber*>(self);
    std::lock_guard lock(subscriber->mutex_);
    subscriber->seen_.push_back({message->topic,
                                 std::string(static_cast<const char*>(message->payload),
                                             static_cast<std::size_t>(message->payloadlen)),
                                 message->retain});
}
