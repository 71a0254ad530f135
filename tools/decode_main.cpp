// tolvexusb-decode: decodes a captured meter byte stream with the same code as the app.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calibration/calibration_file.h"
#include "meter/frame_assembler.h"
#include "meter/reading.h"
#include "meter/reading_text.h"
#include "tools/decode_options.h"

namespace {

constexpr const char* kUsage =
    "usage: tolvexusb-decode [--separator C] [--calibration FILE] [--display | --csv] [FILE]";

// Range letters are raw frame bytes, so a CSV field may need quoting.
std::string CsvField(char c) {
    if (c == ',' || c == '"' || c == '\n' || c == '\r') {
        return c == '"' ? std::string("\"\"\"\"") : std::string("\"") + c + "\"";
    }
    return std::string(1, c);
}

class CFrameWriter {
  public:
    CFrameWriter(const DecodeOptions& options, const CalibrationTable& calibration)
        : options_(options), calibration_(calibration) {}

    void WriteHeader() const {
        if (options_.output == DecodeOutput::Csv) {
            std::fputs(
                "frame,voltage_range,current_range,voltage_mV,voltage_mark,current,current_unit,"
                "current_mark,input\n",
                stdout);
        }
    }

    void WriteFrame(const Frame& frame) {
        ++frameNumber_;
        const MeterReading r = ComputeReading(frame, calibration_);
        const char* input = r.highCurrent ? "high" : "low";
        if (options_.output == DecodeOutput::Csv) {
            WriteCsvRow(r, input);
            return;
        }
        const ReadingTexts texts = BuildReadingTexts(r, options_.separator);
        if (options_.output == DecodeOutput::Display) {
            std::printf("%s\t%s\t%s\t%s\n", texts.ranges.c_str(), texts.voltageDisplay.c_str(),
                        texts.currentDisplay.c_str(), input);
        } else {
            std::fwrite(texts.recordLine.data(), 1, texts.recordLine.size(), stdout);
        }
    }

  private:
    void WriteCsvRow(const MeterReading& r, const char* input) const {
        std::string current;
        std::string unit;
        if (const CurrentRange* range = FindCurrentRange(r.currentLetter)) {
            current = std::to_string(r.current);
            unit = r.highCurrent ? range->unitHighInput : range->unitLowInput;
        }
        std::printf("%ld,%s,%s,%d,%c,%s,%s,%c,%s\n", frameNumber_,
                    CsvField(r.voltageLetter).c_str(), CsvField(r.currentLetter).c_str(), r.voltage,
                    r.voltageMark, current.c_str(), unit.c_str(), r.currentMark, input);
    }

    const DecodeOptions& options_;
    const CalibrationTable& calibration_;
    long frameNumber_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    DecodeOptions options;
    std::string error;
    if (!ParseDecodeOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "tolvexusb-decode: %s\n%s\n", error.c_str(), kUsage);
        return 2;
    }

    CalibrationTable calibration;
    if (!options.calibrationPath.empty()) {
        LoadCalibration(calibration, options.calibrationPath);
        if (!calibration.valid) {
            std::fprintf(stderr,
                         "tolvexusb-decode: %s is not a valid calibration file; decoding "
                         "uncalibrated\n",
                         options.calibrationPath.c_str());
        }
    }

    const bool fromStdin = options.inputPath == "-";
    std::FILE* in = fromStdin ? stdin : std::fopen(options.inputPath.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "tolvexusb-decode: cannot read %s: %s\n", options.inputPath.c_str(),
                     std::strerror(errno));
        return 2;
    }

    CFrameWriter writer(options, calibration);
    bool headerWritten = false;
    CFrameAssembler assembler([&](const Frame& frame) {
        if (!headerWritten) {
            writer.WriteHeader();
            headerWritten = true;
        }
        writer.WriteFrame(frame);
    });

    unsigned char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        for (std::size_t i = 0; i < n; ++i) {
            assembler.FeedByte(chunk[i]);
        }
    }
    const bool readFailed = std::ferror(in) != 0;
    if (!fromStdin) {
        std::fclose(in);
    }
    if (readFailed) {
        std::fprintf(stderr, "tolvexusb-decode: error while reading %s\n",
                     options.inputPath.c_str());
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
