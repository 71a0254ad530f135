// SPDX-License-Identifier: MIT
#include "tools/sim_sender.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

#include "meter/frame_assembler.h"

namespace {

// Small writes a few milliseconds apart, as bytes trickle off a real line.
constexpr std::size_t kPacedChunk = 16;
constexpr std::size_t kFastChunk = 4096;
// Falling further behind than this (the reader stalled the line) restarts the clock instead of
// bursting to catch up.
constexpr double kMaxLagSeconds = 0.5;
// More unread than about 1.5 s of stream means nobody is listening; a real line would lose what
// follows, and a reader that arrives later should see the present, not a long backlog. Whole
// frames are left out, never a part of one: a cut frame joined to the next would be a reading
// the meter never made.
constexpr int kUnreadLimit = 3000;

}  // namespace

CSimSender::CSimSender(CSimLine& line, SimPacing pacing, const volatile std::sig_atomic_t& stop)
    : line_(line), pacing_(pacing), stop_(stop) {}

void CSimSender::Run(ISimSource& source) {
    bool limitReached = false;
    CFrameAssembler counter([&](const Frame&) {
        ++frames_;
        limitReached = pacing_.frameLimit > 0 && frames_ >= pacing_.frameLimit;
    });
    bool quietDone = pacing_.quietAfterSeconds < 0.0;
    std::vector<std::uint8_t> piece;
    std::size_t position = 0;
    std::vector<std::uint8_t> chunk;
    bool skipping = false;
    start_ = Clock::now();
    while (stop_ == 0) {
        if (position == piece.size()) {
            if (limitReached) {
                return;
            }
            if (!quietDone &&
                static_cast<double>(sent_) / kLineBytesPerSecond >= pacing_.quietAfterSeconds) {
                quietDone = true;
                Pause(std::chrono::duration<double>(pacing_.quietForSeconds));
                continue;
            }
            if (!source.Next(piece)) {
                return;
            }
            position = 0;
            const bool behind = !pacing_.fast && line_.Unread() > kUnreadLimit;
            if (behind && !skipping) {
                std::fputs(
                    "tolvexusb-sim: the line is not being read; whole frames are left out "
                    "until it is\n",
                    stderr);
            }
            skipping = behind;
            continue;
        }
        const std::size_t allowance = Allowance();
        if (allowance == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        chunk.clear();
        while (chunk.size() < allowance && position < piece.size() && !limitReached) {
            counter.FeedByte(piece[position]);
            chunk.push_back(piece[position++]);
        }
        if (limitReached) {
            position = piece.size();
        }
        if (skipping) {
            // The meter goes on sending at its pace while the reader is away.
            sent_ += static_cast<long long>(chunk.size());
        } else if (!WriteAll(chunk.data(), chunk.size())) {
            return;
        }
    }
}

std::size_t CSimSender::Allowance() {
    if (pacing_.fast) {
        return kFastChunk;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    const double due = elapsed * kLineBytesPerSecond - static_cast<double>(sent_);
    if (due > kMaxLagSeconds * kLineBytesPerSecond) {
        start_ = Clock::now() -
                 std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                     static_cast<double>(sent_) / kLineBytesPerSecond));
        return 0;
    }
    return due < 1.0 ? 0 : std::min(kPacedChunk, static_cast<std::size_t>(due));
}

bool CSimSender::WriteAll(const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (stop_ != 0) {
            return false;
        }
        const ssize_t n = ::write(line_.MeterFd(), data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            sent_ += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        // Full: the reader is behind. Wait a little, but keep an ear open for a stop.
        pollfd p{line_.MeterFd(), POLLOUT, 0};
        ::poll(&p, 1, 50);
    }
    return true;
}

void CSimSender::Pause(std::chrono::duration<double> length) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(length);
    while (stop_ == 0 && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Pick up the pace from here, without a burst for the quiet time.
    start_ = Clock::now() -
             std::chrono::duration_cast<Clock::duration>(
                 std::chrono::duration<double>(static_cast<double>(sent_) / kLineBytesPerSecond));
}
