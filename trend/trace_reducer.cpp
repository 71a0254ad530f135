// SPDX-License-Identifier: MIT
#include "trend/trace_reducer.h"

#include <cmath>
#include <utility>

CTraceReducer::CTraceReducer(const TraceView& view)
    : view_(view),
      columnWidth_((view.xEnd - view.xBegin) / (view.columns > 0 ? view.columns : 1)) {}

long CTraceReducer::ColumnOf(double x) const {
    return static_cast<long>(std::floor((x - view_.xBegin) / columnWidth_));
}

void CTraceReducer::Add(double x, double y) {
    if (std::isnan(y)) {
        NoteMissing(x);
        return;
    }
    // A clock set back breaks the trace too, rather than drawing a line backwards.
    if (haveLast_ && (x - last_.x > view_.maxGap || x < last_.x || HoleShows(ColumnOf(x)))) {
        Break();
    }
    hole_ = false;
    if (x >= view_.xBegin && x <= view_.xEnd) {
        low_ = any_ && low_ < y ? low_ : y;
        high_ = any_ && high_ > y ? high_ : y;
        any_ = true;
    } else if (x < view_.xBegin) {
        // Only the last sample before the view matters: it carries the line to the left edge.
        open_ = {};
        column_ = -1;
        open_.points.push_back({x, y});
        haveLast_ = true;
        last_ = {x, y};
        return;
    }
    const long column = ColumnOf(x);
    if (column != column_) {
        FlushColumn();
        column_ = column;
        min_ = max_ = {x, y};
        firstX_ = x;
        sum_ = 0;
        count_ = 0;
    } else if (y < min_.y) {
        min_ = {x, y};
    } else if (y > max_.y) {
        max_ = {x, y};
    }
    lastX_ = x;
    sum_ += y;
    ++count_;
    haveLast_ = true;
    last_ = {x, y};
}

void CTraceReducer::AddSummary(double x, double low, double high, double sum, long count) {
    if (count <= 0) {
        NoteMissing(x);
        return;
    }
    Add(x, low);
    Add(x, high);
    // Only inside the view do the two count towards a column.
    if (column_ >= 0 && x >= view_.xBegin) {
        sum_ += sum - low - high;
        count_ += count - 2;
    }
}

void CTraceReducer::NoteMissing(double x) {
    // Before the view no column can hold the line on, so it simply ends there.
    if (!haveLast_ || x < view_.xBegin) {
        Break();
        return;
    }
    const long column = ColumnOf(x);
    holeLast_ = column;
    if (!hole_) {
        holeFirst_ = column;
        hole_ = true;
    }
}

bool CTraceReducer::HoleShows(long nextColumn) const {
    if (!hole_) {
        return false;
    }
    // The columns of the missing values, less the two that the values on either side fill.
    const long lastColumn = ColumnOf(last_.x);
    long empty = holeLast_ - holeFirst_ + 1;
    const auto inHole = [this](long column) { return column >= holeFirst_ && column <= holeLast_; };
    empty -= inHole(lastColumn) ? 1 : 0;
    empty -= nextColumn != lastColumn && inHole(nextColumn) ? 1 : 0;
    return empty > 0;
}

void CTraceReducer::FlushColumn() {
    if (column_ < 0) {
        return;
    }
    const bool minFirst = min_.x <= max_.x;
    open_.points.push_back(minFirst ? min_ : max_);
    if (min_.x != max_.x || min_.y != max_.y) {
        open_.points.push_back(minFirst ? max_ : min_);
    }
    open_.columns.push_back(
        {(firstX_ + lastX_) / 2, min_.y, max_.y, sum_ / static_cast<double>(count_)});
    column_ = -1;
}

void CTraceReducer::Break() {
    FlushColumn();
    // A lone sample from before the view joined nothing inside it.
    const bool beforeView = open_.columns.empty();
    if (!beforeView) {
        segments_.push_back(std::move(open_));
    }
    // Whatever stays open would be joined to the next sample, across the break.
    open_ = {};
    haveLast_ = false;
    hole_ = false;
}

std::vector<TraceSegment> CTraceReducer::Take() {
    Break();
    return std::move(segments_);
}
