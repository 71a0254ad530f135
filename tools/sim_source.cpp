// SPDX-License-Identifier: MIT
#include "tools/sim_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "meter/frame.h"

namespace {

// About half a minute per swing at the meter's pace of 4.9 frames a second.
constexpr double kDriftPeriodFrames = 147.0;
// 394 bytes a frame at 1920 bytes a second.
constexpr double kFramesPerMinute = 60.0 * 1920.0 / 394.0;

std::int32_t Drifted(std::int32_t base, double percent, double phase) {
    const double v = base * (1.0 + percent / 100.0 * std::sin(phase));
    return static_cast<std::int32_t>(std::max(0.0, std::round(v)));
}

}  // namespace

CFrameSource::CFrameSource(const FrameTarget& target, double driftPercent, double rampMvPerMinute)
    : target_(target), driftPercent_(driftPercent), rampMvPerMinute_(rampMvPerMinute) {}

FrameTarget CFrameSource::TargetAt(long long index) const {
    FrameTarget t = target_;
    if (rampMvPerMinute_ != 0.0) {
        const double minutes = static_cast<double>(index) / kFramesPerMinute;
        const double ramped = target_.voltage.value + rampMvPerMinute_ * minutes;
        t.voltage.value = static_cast<std::int32_t>(
            std::clamp(std::round(ramped), 0.0, double{std::numeric_limits<std::int32_t>::max()}));
    }
    if (driftPercent_ > 0.0) {
        const double phase =
            2.0 * std::numbers::pi * static_cast<double>(index) / kDriftPeriodFrames;
        // The current lags a quarter swing behind, so the two do not move in step.
        t.voltage.value = Drifted(t.voltage.value, driftPercent_, phase);
        t.current.value =
            Drifted(target_.current.value, driftPercent_, phase - std::numbers::pi / 2);
    }
    return t;
}

bool CFrameSource::Next(std::vector<std::uint8_t>& piece) {
    const EncodedFrame encoded = EncodeFrame(TargetAt(index_++));
    piece.assign(1, kSyncByte);
    piece.insert(piece.end(), encoded.frame.begin(), encoded.frame.end());
    return true;
}

CReplaySource::CReplaySource(std::vector<std::uint8_t> bytes, bool loop)
    : bytes_(std::move(bytes)), loop_(loop) {}

bool CReplaySource::Next(std::vector<std::uint8_t>& piece) {
    if (position_ == bytes_.size()) {
        if (!loop_ || bytes_.empty()) {
            return false;
        }
        position_ = 0;
    }
    const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(position_);
    const auto end = std::find(begin + 1, bytes_.end(), kSyncByte);
    piece.assign(begin, end);
    position_ = static_cast<std::size_t>(end - bytes_.begin());
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    // Plain reads, so that a folder or an unreadable device is an error with its reason rather
    // than an exception from the stream library.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) {
            break;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}
