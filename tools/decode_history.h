// SPDX-License-Identifier: MIT
#pragma once
// tolvexusb-decode --history: the store's readings in a range, and captures imported into it.

#include <functional>

#include "meter/frame_assembler.h"
#include "meter/reading.h"
#include "tools/decode_options.h"

// Prints the readings in the options' range and form; 0, 1 when the output fails, 2 when the
// store cannot be read or has no such meter.
int DecodeHistory(const DecodeOptions& options);

// Feeds every frame of the input to the handler; 0, or 2 when the input cannot be read.
using FrameSource = std::function<int(const CFrameAssembler::FrameHandler&)>;
// Writes the frames `source` gives into the store, stamped from --start at the meter's pace; 0,
// 1 when the store cannot be written, 2 when the input cannot be read.
int ImportCapture(const DecodeOptions& options, const CalibrationTable& calibration,
                  const FrameSource& source);
