// SPDX-License-Identifier: MIT
#include "bench/soak_stream.h"

#include <stdexcept>

#include "meter/frame.h"
#include "meter/reading.h"
#include "meter/reading_text.h"
#include "tools/frame_encoder.h"

// Builds one frame per millivolt from 100 to 999, 900 in all, and files each position under the
// voltage text that frame yields uncalibrated, so a displayed text leads back to its frame.
SoakStream MakeSoakStream(int noCurrentEvery) {
    SoakStream s;
    for (int millivolts = 100; millivolts < 1000; ++millivolts) {
        FrameTarget target;
        target.voltage = {'C', millivolts, SignalKind::kSteadyPositive};
        // Counted from one: with N = 3, positions 2, 5 and 8 lose their current.
        const bool noCurrent = noCurrentEvery > 0 && (s.cycle + 1) % noCurrentEvery == 0;
        target.current = {noCurrent ? 'X' : 'A', 200, SignalKind::kAlternating};
        const EncodedFrame encoded = EncodeFrame(target);
        const std::string text =
            BuildReadingTexts(ComputeReading(encoded.frame, CalibrationTable{}), '.')
                .voltageDisplay;
        // A repeated text would make the lookup ambiguous.
        if (!s.index.emplace(text, s.cycle).second) {
            throw std::runtime_error("two frames of the cycle show " + text);
        }
        s.bytes.push_back(kSyncByte);
        s.bytes.insert(s.bytes.end(), encoded.frame.begin(), encoded.frame.end());
        ++s.cycle;
    }
    return s;
}
