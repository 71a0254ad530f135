// SPDX-License-Identifier: MIT
#pragma once
// A time axis in local clock times for a view from one wall time to another: ticks at round clock
// steps ("16:40", "16:40:30"), the date added where the view spans days ("01-09 12:00", or the
// date alone at whole days). x counts `axis` units from the view's end, as the traces are drawn.

#include <cstdint>

#include "trend/axis_ticks.h"
#include "trend/trend_traces.h"

AxisScale LocalClockAxis(std::int64_t beginMs, std::int64_t endMs, const TimeAxis& axis);

// "2027-01-09 16:40:12.345" in local time.
std::string LocalTimeText(std::int64_t wallMs);
