// SPDX-License-Identifier: MIT
// Arbitrary calibration files: the bytes in memory and the same bytes as a real file must give the
// same table, and a table is valid only with twelve plausible four-digit fields.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calibration/calibration_file.h"
#include "fuzz/fuzz_require.h"

namespace {

// One file for the whole run, rewritten for each input, in a folder of its own.
const std::string& CalibrationPath() {
    static const std::string path = [] {
        char folder[] = "/tmp/tolvex-fuzz-cal-XXXXXX";
        Require(::mkdtemp(folder) != nullptr, "temporary folder");
        static const std::string made = folder;
        // libFuzzer ends a timed run with exit(), so the folder goes with it.
        std::atexit([] {
            ::unlink((made + "/" + kCalibrationFileName).c_str());
            ::rmdir(made.c_str());
        });
        return made + "/" + kCalibrationFileName;
    }();
    return path;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(fd >= 0, "open for writing");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        Require(n > 0, "write");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

bool SameTable(const CalibrationTable& a, const CalibrationTable& b) {
    return a.valid == b.valid && (!a.valid || a.factor == b.factor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CalibrationTable parsed;
    parsed.valid = true;  // must be cleared whatever the bytes
    parsed.factor.fill(-7);
    ParseCalibration(parsed, data, size);

    if (parsed.valid) {
        Require(size >= static_cast<std::size_t>(kCalibrationFileBytes), "valid from a short file");
        for (int k = 0; k < kCalibrationFactorCount; ++k) {
            int number = 0;
            for (int j = 0; j < 4; ++j) {
                const std::uint8_t c = data[5 * k + j];
                Require(c >= '0' && c <= '9', "valid with a non-digit");
                number = number * 10 + (c - '0');
            }
            Require(number == parsed.factor[k], "factor differs from its field");
            Require(number > 900 && number < 1100, "valid with an implausible factor");
        }
    }

    const std::string& path = CalibrationPath();
    WriteFile(path, data, size);
    CalibrationTable loaded;
    loaded.valid = true;
    LoadCalibration(loaded, path);
    Require(SameTable(loaded, parsed), "file and memory disagree");

    // Reading stops at the 59th byte, so any tail gives the same table.
    if (size >= static_cast<std::size_t>(kCalibrationFileBytes)) {
        CalibrationTable head;
        ParseCalibration(head, data, kCalibrationFileBytes);
        Require(SameTable(head, parsed), "bytes after the 59th were used");
    }
    return 0;
}
