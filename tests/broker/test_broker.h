// SPDX-License-Identifier: MIT
#pragma once
// A real mosquitto broker of the test's own on 127.0.0.1, on a free port, with a generated
// configuration; and a subscriber that keeps every message it sees. Both go with the test.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;

class TestBroker {
  public:
    // `extraConfig`: lines added to the listener's configuration (a password file, TLS).
    TestBroker() = default;
    ~TestBroker();
    TestBroker(const TestBroker&) = delete;
    TestBroker& operator=(const TestBroker&) = delete;

    // `extraConfig`: lines added to the listener's configuration (a password file, TLS).
    void Configure(const std::string& extraConfig, bool allowAnonymous) {
        extraConfig_ = extraConfig;
        allowAnonymous_ = allowAnonymous;
    }
    // False when there is no mosquitto here or it did not start (its log says why).
    bool Start();
    // SIGKILL: the broker is gone at once, as in a crash.
    void Kill();
    int Port() const { return port_; }
    std::string Url(const char* scheme = "mqtt") const;
    QString Folder() const { return folder_.path(); }
    std::string Log();
    static QString Program();

  private:
    bool Listening() const;

    QTemporaryDir folder_;
    std::string extraConfig_;
    bool allowAnonymous_ = true;
    int port_ = 0;
    QProcess process_;
};

struct SeenMessage {
    std::string topic;
    std::string payload;
    bool retained = false;
};

class TestSubscriber {
  public:
    TestSubscriber(int port, const std::string& topic = "#");
    ~TestSubscriber();
    TestSubscriber(const TestSubscriber&) = delete;
    TestSubscriber& operator=(const TestSubscriber&) = delete;

    bool Subscribed() const;
    std::vector<SeenMessage> Seen() const;
    // The payloads seen on `topic`, in order.
    std::vector<std::string> On(const std::string& topic) const;
    // Publishes as another client would (Home Assistant announcing itself).
    void Publish(const std::string& topic, const std::string& payload);

  private:
    static void OnConnect(mosquitto* mosq, void* self, int code);
    static void OnSubscribe(mosquitto* mosq, void* self, int mid, int count, const int* granted);
    static void OnMessage(mosquitto* mosq, void* self, const struct mosquitto_message* message);

    mosquitto* mosq_ = nullptr;
    std::string topic_;
    mutable std::mutex mutex_;
    bool subscribed_ = false;
    std::vector<SeenMessage> seen_;
};

// A free TCP port on 127.0.0.1 at the time of asking.
int FreeLoopbackPort();
