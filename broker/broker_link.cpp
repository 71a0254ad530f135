// SPDX-License-Identifier: MIT
#include "broker/broker_link.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr std::string_view kOnline = "online";
constexpr std::string_view kOffline = "offline";
// Home Assistant's status is one word; anything longer is not it.
constexpr int kLongestStatusPayload = 16;
constexpr std::chrono::seconds kRefusedRetry{1};
// The longest the connection's thread waits in the library before it looks whether it is to stop.
constexpr int kLoopWaitMs = 100;

// The library is set up once for the process, and never torn down while a link may live.
void InitLibrary() {
    static const int once = mosquitto_lib_init();
    (void)once;
}

// What the library (2.0) has no text of its own for.
constexpr struct {
    int code;
    const char* text;
} kUnnamedFaults[] = {
    {MOSQ_ERR_KEEPALIVE, "The broker did not answer in time."},
    {MOSQ_ERR_TIMEOUT, "The broker did not answer in time."},
};

std::string Reason(int code) {
    if (code == MOSQ_ERR_ERRNO) {
        return std::strerror(errno);
    }
    for (const auto& fault : kUnnamedFaults) {
        if (fault.code == code) {
            return fault.text;
        }
    }
    return mosquitto_strerror(code);
}

int Send(mosquitto* mosq, const std::string& topic, std::string_view payload, int qos,
         bool retain) {
    return mosquitto_publish(mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                             payload.data(), qos, retain);
}

}  // namespace

// What the link's thread and its owner share; it lives until both have let go.
struct CBrokerLink::Core {
    BrokerSettings settings;
    std::string statusTopic;
    std::vector<BrokerMessage> onConnect;
    mosquitto* mosq = nullptr;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool closing = false;   // the owner is going: the broker's acknowledgements are counted
    bool stopping = false;  // the thread ends its connection itself, and then itself
    bool finished = false;  // the thread has ended
    bool connected = false;
    // When the broker took the connection of the last attempt; none before it did.
    std::optional<std::chrono::steady_clock::time_point> connectedAt;
    std::vector<int> acknowledged;  // ids of messages the broker has, once closing
    bool toldLost = false;          // the loss is told once, until the link is up again
    std::vector<LinkEvent> notices;

    ~Core() {
        if (mosq != nullptr) {
            mosquitto_destroy(mosq);
        }
    }

    void Run();
    bool Stopping() const;
    void RunLoops();
    void Failed(const std::string& reason);
    void SendOnConnect();
    static void OnConnect(mosquitto* mosq, void* self, int code);
    static void OnDisconnect(mosquitto* mosq, void* self, int code);
    static void OnMessage(mosquitto* mosq, void* self, const mosquitto_message* message);
    static void OnPublish(mosquitto* mosq, void* self, int messageId);
};

CBrokerLink::CBrokerLink(BrokerSettings settings, std::string statusTopic,
                         std::vector<BrokerMessage> onConnect)
    : core_(std::make_shared<Core>()) {
    core_->settings = std::move(settings);
    core_->statusTopic = std::move(statusTopic);
    core_->onConnect = std::move(onConnect);
}

CBrokerLink::~CBrokerLink() {
    if (core_->mosq == nullptr) {
        return;
    }
    Core& core = *core_;
    constexpr auto kPatience = std::chrono::seconds(2);
    std::unique_lock lock(core.mutex);
    core.closing = true;
    if (core.connected) {
        // A clean disconnection drops the Last Will: the broker is told "offline" first, and has
        // it before the connection ends.
        int id = 0;
        lock.unlock();
        const int sent =
            mosquitto_publish(core.mosq, &id, core.statusTopic.c_str(),
                              static_cast<int>(kOffline.size()), kOffline.data(), 1, true);
        lock.lock();
        if (sent == MOSQ_ERR_SUCCESS) {
            core.wake.wait_for(lock, kPatience, [&] {
                return std::find(core.acknowledged.begin(), core.acknowledged.end(), id) !=
                       core.acknowledged.end();
            });
        }
    }
    // The connection is ended by the thread that runs it: libmosquitto's handle is not to be
    // used from two threads at once (a disconnection sent from here once wrote into the TLS
    // state the thread had just freed).
    core.stopping = true;
    core.wake.notify_all();
    core.wake.wait_for(lock, kPatience, [&] { return core.finished; });
}

std::string CBrokerLink::Start() {
    InitLibrary();
    Core& core = *core_;
    core.mosq = mosquitto_new(
        core.settings.clientId.empty() ? nullptr : core.settings.clientId.c_str(), true, &core);
    if (core.mosq == nullptr) {
        return std::string("Cannot make an MQTT client: ") + std::strerror(errno) + ".";
    }
    mosquitto_connect_callback_set(core.mosq, &Core::OnConnect);
    mosquitto_disconnect_callback_set(core.mosq, &Core::OnDisconnect);
    mosquitto_message_callback_set(core.mosq, &Core::OnMessage);
    mosquitto_publish_callback_set(core.mosq, &Core::OnPublish);
    mosquitto_will_set(core.mosq, core.statusTopic.c_str(), static_cast<int>(kOffline.size()),
                       kOffline.data(), 1, true);
    if (!core.settings.user.empty()) {
        mosquitto_username_pw_set(
            core.mosq, core.settings.user.c_str(),
            core.settings.password.empty() ? nullptr : core.settings.password.c_str());
    }
    if (core.settings.url.tls) {
        const int code = core.settings.caFile.empty()
                             ? mosquitto_int_option(core.mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                             : mosquitto_tls_set(core.mosq, core.settings.caFile.c_str(), nullptr,
                                                 nullptr, nullptr, nullptr);
        if (code != MOSQ_ERR_SUCCESS) {
            return "The broker's certificate authority " + core.settings.caFile +
                   " cannot be used: " + Reason(code) + ".";
        }
    }
    // The thread holds the core too: when it outlives the link, it ends on what it uses.
    std::thread(&Core::Run, core_).detach();
    return {};
}

bool CBrokerLink::Core::Stopping() const {
    std::lock_guard lock(mutex);
    return stopping;
}

void CBrokerLink::Core::Run() {
    RunLoops();
    std::lock_guard lock(mutex);
    finished = true;
    wake.notify_all();
}

void CBrokerLink::Core::RunLoops() {
    std::chrono::seconds backoff{1};
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            connectedAt.reset();
        }
        // The connection is made within the loop, which the owner can end at any moment.
        int code = mosquitto_connect_async(mosq, settings.url.host.c_str(), settings.url.port,
                                           static_cast<int>(settings.keepalive.count()));
        // Until the connection ends, on purpose or by a fault; then the wait below, not the
        // library's own, decides when to try again.
        while (code == MOSQ_ERR_SUCCESS) {
            if (Stopping()) {
                mosquitto_disconnect(mosq);
                return;
            }
            code = mosquitto_loop(mosq, kLoopWaitMs, 1);
        }
        const int error = errno;
        std::unique_lock lock(mutex);
        if (stopping) {
            return;
        }
        Failed(Reason(code));
        // A connection that held for a keepalive period starts the backoff again; one the broker
        // dropped sooner does not, so a broker that drops every connection at once is asked less
        // and less often, up to the longest backoff.
        if (connectedAt && std::chrono::steady_clock::now() - *connectedAt >= settings.keepalive) {
            backoff = std::chrono::seconds(1);
        }
        // Nothing listening at the broker's port is told at once and costs nothing to ask again:
        // asked each second, a broker that starts is taken up within about a second. A host that
        // does not answer, a refused login or a certificate is asked again after a wait that
        // doubles up to the longest backoff.
        const bool nobodyListens = code == MOSQ_ERR_ERRNO && error == ECONNREFUSED;
        wake.wait_for(lock, nobodyListens ? kRefusedRetry : backoff, [this] { return stopping; });
        if (!nobodyListens) {
            backoff = std::min(backoff * 2, settings.longestBackoff);
        }
    }
}

bool CBrokerLink::Publish(const BrokerMessage& message) {
    if (!Connected()) {
        return false;
    }
    return Send(core_->mosq, message.topic, message.payload, message.qos, message.retain) ==
           MOSQ_ERR_SUCCESS;
}

bool CBrokerLink::Connected() const {
    std::lock_guard lock(core_->mutex);
    return core_->connected;
}

std::vector<LinkEvent> CBrokerLink::TakeNotices() {
    std::lock_guard lock(core_->mutex);
    std::vector<LinkEvent> taken;
    taken.swap(core_->notices);
    return taken;
}

void CBrokerLink::Core::Failed(const std::string& reason) {
    if (!toldLost) {
        toldLost = true;
        notices.push_back({LinkNotice::kLost, reason});
    }
}

void CBrokerLink::Core::SendOnConnect() {
    Send(mosq, statusTopic, kOnline, 1, true);
    for (const BrokerMessage& message : onConnect) {
        Send(mosq, message.topic, message.payload, message.qos, message.retain);
    }
}

void CBrokerLink::Core::OnConnect(mosquitto* mosq, void* self, int code) {
    auto* core = static_cast<Core*>(self);
    {
        std::lock_guard lock(core->mutex);
        if (code != 0) {
            core->Failed(mosquitto_connack_string(code));
            return;
        }
        core->connected = true;
        core->connectedAt = std::chrono::steady_clock::now();
        core->toldLost = false;
        core->notices.push_back({LinkNotice::kConnected, {}});
    }
    mosquitto_subscribe(mosq, nullptr, std::string(kHomeAssistantStatusTopic).c_str(), 1);
    core->SendOnConnect();
}

void CBrokerLink::Core::OnDisconnect(mosquitto* /*mosq*/, void* self, int code) {
    auto* core = static_cast<Core*>(self);
    std::lock_guard lock(core->mutex);
    const bool was = core->connected;
    core->connected = false;
    if (was && !core->closing) {
        core->Failed(code == 0 ? "disconnected" : Reason(code));
    }
}

void CBrokerLink::Core::OnMessage(mosquitto* /*mosq*/, void* self,
                                  const mosquitto_message* message) {
    auto* core = static_cast<Core*>(self);
    if (message->payloadlen <= 0 || message->payloadlen > kLongestStatusPayload ||
        kHomeAssistantStatusTopic != message->topic) {
        return;
    }
    const std::string_view payload(static_cast<const char*>(message->payload),
                                   static_cast<std::size_t>(message->payloadlen));
    if (payload == kOnline) {
        core->SendOnConnect();
        std::lock_guard lock(core->mutex);
        core->notices.push_back({LinkNotice::kDiscoveryAsked, {}});
    }
}

void CBrokerLink::Core::OnPublish(mosquitto* /*mosq*/, void* self, int messageId) {
    auto* core = static_cast<Core*>(self);
    std::lock_guard lock(core->mutex);
    if (core->closing) {
        core->acknowledged.push_back(messageId);
        core->wake.notify_all();
    }
}
