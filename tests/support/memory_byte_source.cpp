// SPDX-License-Identifier: MIT
#include "tests/support/memory_byte_source.h"

#include <algorithm>

#include "port/port_diagnosis.h"

void CMemoryByteSource::Plug(int portNumber) {
    plugged_ = portNumber;
    lineGone_ = false;
}

void CMemoryByteSource::Unplug() {
    plugged_ = 0;
    lineGone_ = true;
    pending_.clear();
}

void CMemoryByteSource::Write(std::span<const std::uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

void CMemoryByteSource::OpenPort(int portNumber) {
    state_ = PortState::kNotOpen;
    received_.clear();
    portNumber_ = portNumber;
    // Assigned only after the warnings: while a warning box is up nothing is read.
    const PortState state = Attach();
    if (state == PortState::kReady) {
        ++connection_;
    }
    fault_.retrying = state == PortState::kNotOpen;
    state_ = state;
}

void CMemoryByteSource::RetryPort() {
    if (state_ != PortState::kNotOpen || !fault_.retrying || plugged_ != portNumber_ ||
        refuseReadMode_) {
        return;
    }
    state_ = Attach();
    ++connection_;
}

PortState CMemoryByteSource::Attach() {
    fault_ = PortFault{};
    fault_.portNumber = portNumber_;
    fault_.path = "memory line " + std::to_string(portNumber_);
    if (plugged_ == 0 || plugged_ != portNumber_) {
        fault_.kind = PortFaultKind::kNoDevice;
        return PortState::kNotOpen;
    }
    lineGone_ = false;
    if (refuseReadMode_) {
        if (warnings_ != nullptr) {
            warnings_->ShowWarning("Not able to set Timeouts");
        }
        fault_.kind = PortFaultKind::kSettingsRefused;
        return PortState::kNotConfigured;
    }
    return PortState::kReady;
}

int CMemoryByteSource::ReadBytes() {
    received_.clear();
    if (state_ != PortState::kReady) {
        return 0;
    }
    if (lineGone_) {
        state_ = PortState::kNotOpen;
        fault_.kind = PortFaultKind::kLost;
        fault_.retrying = true;
        return 0;
    }
    const std::size_t count = std::min<std::size_t>(pending_.size(), kMaxReadSize);
    received_.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    return static_cast<int>(count);
}

std::string CMemoryByteSource::NotReadyReason() const {
    return DescribeNotReady(state_, fault_);
}
