// SPDX-License-Identifier: MIT
#include "broker/broker_sink.h"

#include <algorithm>

#include "alarms/alarm_facts.h"
#include "broker/json_object.h"
#include "sinks/utc_text.h"

namespace {

constexpr auto kStateInterval = std::chrono::seconds(1);
// Longer than a loss takes to be found (a closed connection at once, a silent one by the
// keepalive's missed answer is not covered) plus a status tick.
constexpr auto kInFlight = std::chrono::seconds(3);

// The library's reasons are sentences of their own; inside another, without their full stop.
std::string WithoutFullStop(std::string reason) {
    if (!reason.empty() && reason.back() == '.') {
        reason.pop_back();
    }
    return reason;
}

}  // namespace

CBrokerSink::CBrokerSink(const BrokerSinkSettings& settings, const MeterIdentity& meter,
                         std::function<void(const std::string&)> say, const CEnergySink* energy)
    : settings_(settings),
      topics_(TopicsFor(settings.base, meter.name)),
      meterName_(meter.name),
      say_(std::move(say)),
      energy_(energy),
      link_(settings.link, topics_.status,
            DiscoveryMessages(settings.base, meter.name, settings.expireAfterSeconds,
                              settings.version)) {}

std::optional<EnergyTotals> CBrokerSink::Energy() const {
    if (energy_ == nullptr) {
        return std::nullopt;
    }
    return energy_->Totals();
}

void CBrokerSink::OnReading(const StampedReading& reading) {
    const StateFields fields{reading.stamp.wall, reading.reading, reading.calibrated};
    const long long wallMs = WallMs(reading.stamp);
    if (settings_.everyReading) {
        Send(ReadingStateJson(fields, Energy(), false), wallMs, wallMs);
        return;
    }
    // A second of readings by the monotonic clock, so a wall clock set back sends no burst.
    if (windowStart_ && reading.stamp.monotonic - *windowStart_ >= kStateInterval &&
        !window_.Empty()) {
        Send(window_.TakeJson(Energy(), false), windowFromMs_, lastWallMs_);
        windowStart_.reset();
    }
    if (!windowStart_) {
        windowStart_ = reading.stamp.monotonic;
        windowFromMs_ = wallMs;
    }
    lastWallMs_ = wallMs;
    window_.Add(fields);
}

void CBrokerSink::OnStatusTick(const Stamp& /*stamp*/) {
    for (const LinkEvent& event : link_.TakeNotices()) {
        switch (event.notice) {
            case LinkNotice::kConnected:
                say_("MQTT: connected to " + settings_.link.url.host + ".");
                break;
            case LinkNotice::kLost:
                if (!recent_.empty()) {
                    const Outage unsure{recent_.front().fromMs, recent_.back().toMs};
                    outage_ = outage_ ? Outage{std::min(outage_->fromMs, unsure.fromMs),
                                               std::max(outage_->toMs, unsure.toMs)}
                                      : unsure;
                    recent_.clear();
                }
                say_("MQTT: no connection to " + settings_.link.url.host + ": " +
                     WithoutFullStop(event.reason) + "; trying again.");
                break;
            case LinkNotice::kDiscoveryAsked:
                break;
        }
    }
}

void CBrokerSink::OnAlarm(const AlarmNotice& notice) {
    CJsonObject json;
    json.Text("time", FormatUtc(notice.stamp.wall))
        .Text("meter", meterName_)
        .Text("event", EventName(notice.event.kind))
        .Text("channel", ChannelName(notice.limit->channel))
        .Text("side", SideName(notice.limit->side))
        .Number("limit", notice.limit->threshold)
        .Number("value", notice.event.value)
        .Text("unit", notice.unit);
    if (!link_.Publish({topics_.alarm, json.Json(), 1, false})) {
        ++missed_;
    }
}

void CBrokerSink::Send(const std::string& payload, long long fromMs, long long toMs) {
    if (link_.Publish({topics_.state, payload, 0, false})) {
        const auto now = std::chrono::steady_clock::now();
        while (!recent_.empty() && now - recent_.front().at > kInFlight) {
            recent_.pop_front();
        }
        recent_.push_back({now, fromMs, toMs});
        return;
    }
    ++missed_;
    if (!outage_) {
        outage_ = Outage{fromMs, toMs};
    }
    outage_->toMs = toMs;
}

std::optional<CBrokerSink::Outage> CBrokerSink::TakeOutage() {
    if (!outage_ || !link_.Connected()) {
        return std::nullopt;
    }
    std::optional<Outage> taken;
    taken.swap(outage_);
    return taken;
}

bool CBrokerSink::PublishLate(const std::string& payload) {
    return link_.Publish({topics_.state, payload, 0, false});
}
