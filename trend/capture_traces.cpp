// SPDX-License-Identifier: MIT
#include "trend/capture_traces.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "meter/reading_si.h"
#include "trend/trace_reducer.h"

// Condenses a stream of readings into two traces of bounded size. Add puts each reading into the
// newest bucket of its channel; when the buckets run out, HalveBuckets merges neighbours and
// doubles the run length, so bucket i starts at frame i * framesPerBucket_. Traces hands the
// extremes, placed in time by FrameTimeMs, to a CTraceReducer. Both channels hold equally many
// buckets, even where the current has no value.
std::int64_t FrameTimeMs(std::int64_t index) {
    constexpr std::int64_t kFrameBytes = 1 + kFrameSize;
    constexpr std::int64_t kLineBytesPerSecond = 1920;
    // Multiplying first keeps rounding from adding up: frame 1 comes at 394000 / 1920 = 205 ms,
    // frame 10 at 2052, not 2050.
    return index * kFrameBytes * 1000 / kLineBytesPerSecond;
}

CCaptureTraces::CCaptureTraces(int columns)
    : columns_(columns > 0 ? columns : 1), capacity_(32 * static_cast<std::size_t>(columns_)) {
    voltage_.reserve(capacity_);
    current_.reserve(capacity_);
}

// Strict comparisons keep the first frame that reached an extreme, so a run of equal values has
// the same index for both.
void CCaptureTraces::Put(Bucket& bucket, std::int64_t index, double value) {
    if (!bucket.any || value < bucket.low) {
        bucket.low = value;
        bucket.lowIndex = index;
    }
    if (!bucket.any || value > bucket.high) {
        bucket.high = value;
        bucket.highIndex = index;
    }
    bucket.any = true;
}

// `a` must be the earlier run: on a tie its index stays.
CCaptureTraces::Bucket CCaptureTraces::Merged(const Bucket& a, const Bucket& b) {
    if (!a.any || !b.any) {
        return a.any ? a : b;
    }
    Bucket m = a;
    if (b.low < a.low) {
        m.low = b.low;
        m.lowIndex = b.lowIndex;
    }
    if (b.high > a.high) {
        m.high = b.high;
        m.highIndex = b.highIndex;
    }
    return m;
}

void CCaptureTraces::HalveBuckets() {
    for (std::vector<Bucket>* channel : {&voltage_, &current_}) {
        std::vector<Bucket>& buckets = *channel;
        // No bucket is left over, as this runs at capacity_, a multiple of 32.
        for (std::size_t i = 0; i < buckets.size() / 2; ++i) {
            buckets[i] = Merged(buckets[2 * i], buckets[2 * i + 1]);
        }
        buckets.resize(buckets.size() / 2);
    }
    framesPerBucket_ *= 2;
}

void CCaptureTraces::Add(const MeterReading& reading) {
    const std::int64_t index = frames_++;
    // The first frame of a bucket; when they are full, pairs merge and runs are twice as long.
    if (index % framesPerBucket_ == 0) {
        // With one column, frame 32 finds 32 full buckets, leaves 16 of two frames each and opens
        // the 17th; 32 is a multiple of the new run length as well, so runs stay aligned.
        if (voltage_.size() == capacity_) {
            HalveBuckets();
        }
        voltage_.emplace_back();
        current_.emplace_back();
    }
    const SiReading si = ToSiUnits(reading);
    Put(voltage_.back(), index, si.volts.ToDouble());
    if (si.amperes) {
        Put(current_.back(), index, si.amperes->ToDouble());
    }
}

std::int64_t CCaptureTraces::SpanMs() const {
    // Never empty: a single frame still gets an axis, no frame at all a second of one.
    return frames_ > 0 ? std::max<std::int64_t>(FrameTimeMs(frames_ - 1), 1) : 1000;
}

ChannelTrace CCaptureTraces::Reduce(const std::vector<Bucket>& buckets,
                                    const TimeAxis& axis) const {
    const auto x = [&axis](std::int64_t index) {
        return static_cast<double>(FrameTimeMs(index)) / axis.unitMs;
    };
    // Frames follow each other without pause here: only missing values break the line.
    CTraceReducer reducer({0.0, static_cast<double>(SpanMs()) / axis.unitMs, columns_,
                           std::numeric_limits<double>::infinity()});
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        const Bucket& b = buckets[i];
        if (!b.any) {
            // The NaN stands at the start of the run that has no value.
            reducer.Add(x(static_cast<std::int64_t>(i) * framesPerBucket_), std::nan(""));
            continue;
        }
        const bool lowFirst = b.lowIndex <= b.highIndex;
        reducer.Add(x(lowFirst ? b.lowIndex : b.highIndex), lowFirst ? b.low : b.high);
        // One frame holding both extremes gives one point, not two.
        if (b.lowIndex != b.highIndex) {
            reducer.Add(x(lowFirst ? b.highIndex : b.lowIndex), lowFirst ? b.high : b.low);
        }
    }
    return TakeChannel(reducer);
}

TrendTraces CCaptureTraces::Traces(const TimeAxis& axis) const {
    TrendTraces traces;
    traces.voltage = Reduce(voltage_, axis);
    traces.current = Reduce(current_, axis);
    return traces;
}
