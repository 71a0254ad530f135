// SPDX-License-Identifier: MIT
// tolvex_capture_maker: writes a capture of N frames as the meter would send them, the values
// wandering over a day's cycle with some noise, for timing and looking at tolvexusb-decode --plot.
// With K, every K-th frame has a current range letter without a value ('X'), as a meter switching
// ranges shows.
//
//   tolvex_capture_maker N OUT.bin [K]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "tools/frame_encoder.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: tolvex_capture_maker N OUT.bin [K]\n");
        return 2;
    }
    const long frames = std::atol(argv[1]);
    const long withoutCurrentEvery = argc == 4 ? std::atol(argv[3]) : 0;
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr || frames <= 0) {
        std::fprintf(stderr, "tolvex_capture_maker: cannot write %s\n", argv[2]);
        return 1;
    }
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<unsigned char> bytes;
    bytes.reserve(kFrameSize + 1);
    for (long i = 0; i < frames; ++i) {
        const double phase = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(frames);
        FrameTarget target;
        // 12 V +- 2 V over the run on range D, a few mV of noise.
        target.voltage = {
            'D', static_cast<std::int32_t>(12000 + 2000 * std::sin(phase) + 20 * noise(random)),
            SignalKind::kSteadyPositive};
        // 0.3 A to 1.3 A on the high input's range C, drops to nearly nothing twice a run.
        const double load = 800 + 500 * std::sin(3 * phase) + 10 * noise(random);
        target.current = {'C',
                          static_cast<std::int32_t>(std::fabs(std::sin(phase)) < 0.02 ? 5 : load),
                          SignalKind::kSteadyPositive};
        target.highCurrent = true;
        if (withoutCurrentEvery > 0 && i % withoutCurrentEvery == withoutCurrentEvery - 1) {
            target.current.letter = 'X';
        }
        const EncodedFrame encoded = EncodeFrame(target);
        bytes.assign(1, kSyncByte);
        bytes.insert(bytes.end(), encoded.frame.begin(), encoded.frame.end());
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
