// SPDX-License-Identifier: MIT
#pragma once
// One connection to an MQTT broker, for one meter: its Last Will marks the meter offline. The
// connection is made, kept and made again on a thread of its own, with a backoff that doubles up
// to a limit and starts again only after a connection that held for a keepalive period, so a
// broker that is down, slow, refusing the login or the certificate, or dropping every connection
// at once never holds the caller. A loss is told once, however many attempts fail after it,
// until the link is up again. Publishing only hands a message to that thread. What happened to the
// link is asked for by the caller (TakeNotices), on its own thread, at its own pace.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "broker/broker_url.h"
#include "broker/discovery.h"

struct BrokerSettings {
    BrokerUrl url;
    std::string user;
    std::string password;  // from a file or the environment, never from the command line
    std::string caFile;    // for mqtts: empty trusts the system's certificate authorities
    std::string clientId;  // empty: the library makes one
    std::chrono::seconds keepalive{30};  // also how long a connection must last to have held
    std::chrono::seconds longestBackoff{60};
};

enum class LinkNotice {
    kConnected,       // the broker took the connection
    kLost,            // it was lost, or the first attempt failed; `reason` says why
    kDiscoveryAsked,  // Home Assistant announced itself: discovery was sent again
};

struct LinkEvent {
    LinkNotice notice;
    std::string reason;
};

class CBrokerLink {
  public:
    // `status`: the meter's status topic, "online" there while connected and "offline" as its
    // Last Will; `onConnect`: retained messages sent at every connection (discovery).
    CBrokerLink(BrokerSettings settings, std::string statusTopic,
                std::vector<BrokerMessage> onConnect);
    // Publishes "offline" and disconnects. Waits two seconds at most for the link's thread: one
    // that is still in a connection attempt to a host that never answers is left to end there
    // on its own, with what it uses.
    ~CBrokerLink();
    CBrokerLink(const CBrokerLink&) = delete;
    CBrokerLink& operator=(const CBrokerLink&) = delete;

    // Starts the thread. Empty when it runs; otherwise why not (the settings are refused).
    std::string Start();
    // False when the link is down: the message is not sent, and the caller may send it later.
    bool Publish(const BrokerMessage& message);
    bool Connected() const;
    // What happened since the last call, in order.
    std::vector<LinkEvent> TakeNotices();

  private:
    struct Core;
    std::shared_ptr<Core> core_;
};
