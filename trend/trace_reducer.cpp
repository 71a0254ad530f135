// SPDX-License-Identifier: MIT
#include "trend/trace_reducer.h"

#include <cmath>
#include <utility>

CTraceReducer::CTraceReducer(const TraceView& view)
    : view_(view),
      columnWidth_((view.xEnd - view.xBegin) / (view.columns > 0 ? view.columns : 1)) {}

void CTraceReducer::Add(double x, double y) {
    if (std::isnan(y)) {
        Break();
        return;
    }
    // A clock set back breaks the trace too, rather than drawing a line backwards.
    if (haveLast_ && (x - last_.x > view_.maxGap || x < last_.x)) {
        Break();
    }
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
    const auto column = static_cast<long>(std::floor((x - view_.xBegin) / columnWidth_));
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
}

std::vector<TraceSegment> CTraceReducer::Take() {
    Break();
    return std::move(segments_);
}
