// SPDX-License-Identifier: MIT
#pragma once
// The traces of a capture of any length, reduced while it is read. A capture holds no times, so
// each frame is placed where the meter's pace puts it. Memory stays the same however long the
// capture: a fixed number of buckets, each the extremes of a run of frames, whose runs double in
// length whenever the buckets are full.

#include <cstdint>
#include <vector>

#include "meter/reading.h"
#include "trend/trend_traces.h"

// Where frame number `index` (0 = the first) comes at the meter's pace: a sync byte and 393 frame
// bytes at 1920 bytes a second.
std::int64_t FrameTimeMs(std::int64_t index);

class CCaptureTraces {
  public:
    // Traces for `columns` pixel columns: at least 16 buckets fall into each, so that a column
    // gets the extremes of its own frames but for a sixteenth at its edges.
    explicit CCaptureTraces(int columns);

    // The next frame's reading.
    void Add(const MeterReading& reading);

    // From the first frame to the last, at least 1 ms; 1 s when there was none.
    std::int64_t SpanMs() const;
    // On the pixel columns over the whole span, x in `axis` units from the first frame.
    TrendTraces Traces(const TimeAxis& axis) const;

  private:
    // The smallest and largest value of a run of frames, with the frames they came in.
    struct Bucket {
        bool any = false;
        double low = 0;
        double high = 0;
        std::int64_t lowIndex = 0;
        std::int64_t highIndex = 0;
    };

    static void Put(Bucket& bucket, std::int64_t index, double value);
    static Bucket Merged(const Bucket& a, const Bucket& b);
    void HalveBuckets();
    ChannelTrace Reduce(const std::vector<Bucket>& buckets, const TimeAxis& axis) const;

    int columns_;
    std::size_t capacity_;
    std::int64_t framesPerBucket_ = 1;
    std::int64_t frames_ = 0;
    std::vector<Bucket> voltage_;
    std::vector<Bucket> current_;
};
