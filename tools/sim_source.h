// SPDX-License-Identifier: MIT
#pragma once
// What the simulator sends, one piece at a time: built frames, or a captured stream.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/frame_encoder.h"

class ISimSource {
  public:
    virtual ~ISimSource() = default;
    // The next piece to send; each starts at a sync byte (a capture's first piece may not).
    // False at the end of the stream.
    virtual bool Next(std::vector<std::uint8_t>& piece) = 0;
};

// Sync byte and frame, again and again; with drift the values wander slowly around the target,
// with a ramp the voltage's target moves steadily at the meter's pace.
class CFrameSource : public ISimSource {
  public:
    CFrameSource(const FrameTarget& target, double driftPercent, double rampMvPerMinute = 0.0);
    bool Next(std::vector<std::uint8_t>& piece) override;

    // The values of frame `index`, before the encoder picks the nearest it can send.
    FrameTarget TargetAt(long long index) const;

  private:
    FrameTarget target_;
    double driftPercent_;
    double rampMvPerMinute_;
    long long index_ = 0;
};

// A captured byte stream, cut before each sync byte so that pauses fall between frames.
class CReplaySource : public ISimSource {
  public:
    CReplaySource(std::vector<std::uint8_t> bytes, bool loop);
    bool Next(std::vector<std::uint8_t>& piece) override;

  private:
    std::vector<std::uint8_t> bytes_;
    bool loop_;
    std::size_t position_ = 0;
};

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
