// SPDX-License-Identifier: MIT
#include "port/meter_port.h"

#include <utility>

#include "port/port_diagnosis.h"

namespace {

// Opens the serial line behind a port number, reads from it and brings it back after a loss, with
// state_ and fault_ holding the outcome. OpenPort and RetryPort both go through Attach, which
// traces the route, opens the device and applies the settings; BecomeReady then starts a new
// connection. ReadBytes, or RetryPort for a line held without its settings, notices a hang-up and
// calls LoseDevice, which lets later RetryPort calls attach again.
constexpr std::chrono::milliseconds kFirstByteWait{10};
constexpr char kLineSettingsRefused[] = "Not able to set COM parameters";
constexpr char kReadModeRefused[] = "Not able to set Timeouts";

}  // namespace

PortSetupSteps PortSetupSteps::Defaults() {
    return {[](CSerialLine& line) { return line.ApplyLineSettings(); },
            [](CSerialLine& line) { return line.ApplyReadMode(); }};
}

CMeterPort::CMeterPort(IPortWarnings* warnings)
    : CMeterPort(warnings, PortSetupSteps::Defaults()) {}

CMeterPort::CMeterPort(IPortWarnings* warnings, PortSetupSteps steps)
    : warnings_(warnings), steps_(std::move(steps)) {}

void CMeterPort::OpenPort(int portNumber) {
    state_ = PortState::kNotOpen;
    received_ = 0;
    fault_ = PortFault{};
    closedPseudoTerminal_.reset();
    line_.Close();
    portNumber_ = portNumber;
    const PortState state = Attach(Attempt::kWithWarnings);
    // Taken after Attach, which may have waited on a warning box, so the first retry is still a
    // full interval away.
    lastAttempt_ = std::chrono::steady_clock::now();
    // Assigned only now: while a warning box is up the poll cycle must neither read nor retry.
    if (state == PortState::kReady) {
        BecomeReady();
        return;
    }
    // A line held with refused settings is not retried, only watched for a hang-up by RetryPort.
    fault_.retrying = state == PortState::kNotOpen && FaultMayPass(fault_.kind);
    state_ = state;
}

PortState CMeterPort::GetState() const {
    return state_;
}

int CMeterPort::ReadBytes() {
    // Cleared first, so that Received is empty whenever this call reads nothing.
    received_ = 0;
    if (state_ != PortState::kReady) {
        return 0;
    }
    const int count = line_.Read(buffer_, kFirstByteWait);
    if (count == kLineEnded) {
        LoseDevice();
        return 0;
    }
    received_ = count;
    return count;
}

std::span<const std::uint8_t> CMeterPort::Received() const {
    return std::span(buffer_).first(static_cast<std::size_t>(received_));
}

void CMeterPort::RetryPort() {
    if (state_ == PortState::kReady) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastAttempt_ < retryInterval_) {
        return;
    }
    if (state_ == PortState::kNotConfigured) {
        // Never read, so a hang-up shows only when asked for.
        lastAttempt_ = now;
        if (line_.HungUp()) {
            LoseDevice();
        }
        return;
    }
    if (!fault_.retrying) {
        return;
    }
    lastAttempt_ = now;
    if (Attach(Attempt::kSilent) == PortState::kReady) {
        BecomeReady();
        return;
    }
    // Attach has replaced the whole fault, this flag included. Once retrying has begun it goes on
    // whatever the new fault is; only OpenPort asks FaultMayPass.
    fault_.retrying = true;
}

PortState CMeterPort::Attach(Attempt attempt) {
    fault_ = PortFault{};
    fault_.portNumber = portNumber_;
    fault_.path = DevicePathFor(portNumber_);
    if (fault_.path.empty()) {
        fault_.kind = PortFaultKind::kNoPortNumber;
        return PortState::kNotOpen;
    }
    const DeviceRoute route = TraceDeviceRoute(fault_.path);
    fault_.device = route.end;
    // A silent attempt leaves a closed pseudo-terminal alone while the route is unchanged, since
    // its number may now belong to another terminal. A link made anew has a different inode or
    // change time, so the routes differ and the attempt goes on. An empty closedPseudoTerminal_
    // equals no route.
    if (attempt == Attempt::kSilent && closedPseudoTerminal_ == route) {
        fault_.kind = PortFaultKind::kPseudoTerminalClosed;
        return PortState::kNotOpen;
    }

    int error = 0;
    const std::string device = CanonicalDevice(fault_.path, error);
    if (device.empty() || !line_.Open(device)) {
        fault_.error = device.empty() ? error : line_.Error();
        fault_.kind = FaultOfOpenError(fault_.error);
        if (fault_.kind == PortFaultKind::kNoDevice) {
            // Must come before the choice below, which compares with what is remembered here. A
            // missing /dev/pts/4 gives kPseudoTerminalClosed even behind a link, a link to a
            // missing /dev/ttyUSB0 gives kLinkGone, and a missing plain path stays kNoDevice.
            ForgetIfPseudoTerminal(route);
            fault_.kind = closedPseudoTerminal_ == route ? PortFaultKind::kPseudoTerminalClosed
                          : route.links.empty()          ? PortFaultKind::kNoDevice
                                                         : PortFaultKind::kLinkGone;
        }
        return PortState::kNotOpen;
    }
    fault_.device = device;
    heldRoute_ = route;

    const bool lineOk = steps_.applyLineSettings(line_);
    if (!lineOk && attempt == Attempt::kWithWarnings) {
        Warn(kLineSettingsRefused);
    }
    // Runs even if the line settings were refused, so each refusal gets its own warning.
    const bool readOk = steps_.applyReadMode(line_);
    if (!readOk && attempt == Attempt::kWithWarnings) {
        Warn(kReadModeRefused);
    }
    line_.RequestQueues();
    if (lineOk && readOk) {
        return PortState::kReady;
    }
    fault_.kind = PortFaultKind::kSettingsRefused;
    fault_.error = line_.Error();
    if (attempt == Attempt::kSilent) {
        // A device that is back but refuses its settings is not back yet.
        line_.Close();
        return PortState::kNotOpen;
    }
    // The line stays open in this state, unlike after a silent attempt.
    return PortState::kNotConfigured;
}

void CMeterPort::BecomeReady() {
    state_ = PortState::kReady;
    ++connection_;
    fault_.kind = PortFaultKind::kNone;
    fault_.error = 0;
    fault_.retrying = false;
    closedPseudoTerminal_.reset();
}

void CMeterPort::LoseDevice() {
    line_.Close();
    state_ = PortState::kNotOpen;
    received_ = 0;
    fault_.kind = PortFaultKind::kLost;
    fault_.error = 0;
    fault_.retrying = true;
    // The route that led to the device when it was opened: a link changed since is a new one.
    ForgetIfPseudoTerminal(heldRoute_);
    // OpenPort and BecomeReady clear this, so a value here was set by the call just above.
    if (closedPseudoTerminal_) {
        fault_.kind = PortFaultKind::kPseudoTerminalClosed;
    }
    lastAttempt_ = std::chrono::steady_clock::now();
}

void CMeterPort::ForgetIfPseudoTerminal(const DeviceRoute& route) {
    if (route.EndsAtPseudoTerminal()) {
        closedPseudoTerminal_ = route;
    }
}

std::string CMeterPort::NotReadyReason() const {
    return DescribeNotReady(state_, fault_);
}

void CMeterPort::Warn(const char* text) {
    if (warnings_ != nullptr) {
        warnings_->ShowWarning(text);
    }
}
