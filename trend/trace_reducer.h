// SPDX-License-Identifier: MIT
#pragma once
// Cuts a time series down to what a chart of a given width can show: in each pixel column the
// smallest and the largest value, in the order they came, and the column's mean for a band, and a
// break wherever samples are too far apart or a pixel column has only missing values, so that no
// line is drawn across a gap.

#include <vector>

struct TracePoint {
    double x;
    double y;
};

// One pixel column's samples of a segment: where they lie, their extremes and their mean.
struct TraceColumn {
    double x;  // halfway between the first and the last sample
    double low;
    double high;
    double mean;
};

struct TraceSegment {
    std::vector<TracePoint> points;    // each column's extremes in the order they came
    std::vector<TraceColumn> columns;  // one per column the segment crosses
};

struct TraceView {
    double xBegin = 0;
    double xEnd = 1;
    int columns = 1;
    // Consecutive samples further apart than this are not joined.
    double maxGap = 0;
};

class CTraceReducer {
  public:
    explicit CTraceReducer(const TraceView& view);

    // An `x` below the one before breaks the trace like a gap. A NaN `y` (no value) breaks it
    // where it leaves a pixel column without a value; inside a column that has values it could
    // not be seen, so the line goes on.
    void Add(double x, double y);
    // A summary of `count` samples at `x`: their smallest and largest value and their sum, which
    // the column's band and mean take as they would the samples themselves.
    void AddSummary(double x, double low, double high, double sum, long count);

    // The segments so far; the reducer is empty afterwards.
    std::vector<TraceSegment> Take();
    // Smallest and largest value added inside the view; meaningful when Any().
    bool Any() const { return any_; }
    double Low() const { return low_; }
    double High() const { return high_; }

  private:
    long ColumnOf(double x) const;
    void NoteMissing(double x);
    // Whether the missing values since the last one leave a column empty, the next value
    // landing in `nextColumn`.
    bool HoleShows(long nextColumn) const;
    void FlushColumn();
    void Break();

    TraceView view_;
    double columnWidth_;
    std::vector<TraceSegment> segments_;
    TraceSegment open_;
    // The column being gathered (-1: none): its extremes with their places, its span and sum.
    long column_ = -1;
    TracePoint min_{};
    TracePoint max_{};
    double firstX_ = 0;
    double lastX_ = 0;
    double sum_ = 0;
    long count_ = 0;
    bool haveLast_ = false;
    TracePoint last_{};
    // Columns of the missing values since the last value.
    bool hole_ = false;
    long holeFirst_ = 0;
    long holeLast_ = 0;
    bool any_ = false;
    double low_ = 0;
    double high_ = 0;
};
