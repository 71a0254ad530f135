// SPDX-License-Identifier: MIT
#pragma once
// --history FILE --plot OUT.png: a range of the store drawn as the trend window draws it, from
// the readings or, for a long range, from the store's minute and hour summaries.

#include "tools/decode_options.h"

// 0 when the image was written; 1 when it could not be; 2 when the store cannot be read, has no
// such meter, several meters and none chosen, or no reading in the range.
int PlotHistory(int argc, char** argv, const DecodeOptions& options);
