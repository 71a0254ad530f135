// SPDX-License-Identifier: MIT
// tolvexusb-decode: decodes a captured meter byte stream, or the live port, with the same code as
// the app.

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>

#include "files/blocking_output.h"
#include "files/standard_descriptors.h"
#include "files/write_signals.h"
#endif

#include "calibration/calibration_file.h"
#include "cli/usage_text.h"
#include "meter/frame_assembler.h"
#include "tools/decode_options.h"
#include "tools/decode_output.h"
#include "tools/decode_writer.h"

#ifdef TOLVEX_DECODE_PORT
#include "tools/decode_live.h"
#endif
#ifdef TOLVEX_DECODE_LIST_PORTS
#include "tools/decode_list_ports.h"
#endif
#ifdef TOLVEX_DECODE_PLOT
#include "tools/decode_plot.h"
#endif
#ifdef TOLVEX_DECODE_HISTORY
#include "tools/decode_history.h"
#endif
#if defined(TOLVEX_DECODE_HISTORY) && defined(TOLVEX_DECODE_PLOT)
#include "tools/decode_history_plot.h"
#endif

namespace {

constexpr const char* kProgram = "tolvexusb-decode";

void Complain(const std::string& complaint) {
    std::fputs(ComplaintText(kProgram, complaint).c_str(), stderr);
}

// Feeds the input to `onFrame` for as long as `keepReading` says; returns 0, or 2 when the input
// cannot be read.
int ReadInputFrames(const DecodeOptions& options, const std::function<bool()>& keepReading,
                    const CFrameAssembler::FrameHandler& onFrame) {
    const bool fromStdin = options.inputPath == "-";
    std::FILE* in = fromStdin ? stdin : std::fopen(options.inputPath.c_str(), "rb");
    if (in == nullptr) {
        Complain(FileFault("read", options.inputPath, errno));
        return 2;
    }

    CFrameAssembler assembler(onFrame);
    unsigned char chunk[4096];
    std::size_t n;
    while (keepReading() && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        assembler.FeedBytes(chunk, n);
    }
    const bool readFailed = std::ferror(in) != 0;
    const int readError = errno;
    if (!fromStdin) {
        std::fclose(in);
    }
    if (readFailed) {
        Complain(FileFault("read", fromStdin ? "standard input" : options.inputPath, readError));
        return 2;
    }
    return 0;
}

// Why `path` gave no valid calibration: the reason it cannot be read, or its contents. Only a
// regular file is read, as by the window: a named pipe without a writer would never answer.
std::string CalibrationFault(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return FileFault("read", path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return path + " is not a regular file";
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return FileFault("read", path, errno);
    }
    std::fclose(file);
    return path + " is not a valid calibration file";
}

#ifdef TOLVEX_DECODE_PLOT
// Reduced as it is read, so a capture of any length takes the same memory.
int PlotFile(int argc, char** argv, const DecodeOptions& options,
             const CalibrationTable& calibration) {
    CCaptureTraces capture(PlotColumns());
    const int status = ReadInputFrames(
        options, [] { return true; },
        [&](const Frame& frame) { capture.Add(ComputeReading(frame, calibration)); });
    return status != 0 ? status : PlotCapture(argc, argv, capture, options.plotPath);
}
#endif

int DecodeFile(const DecodeOptions& options, const CalibrationTable& calibration) {
    CStandardOutput output;
    CFrameWriter writer(options, false);
    // A capture has no times of its own: its frames came at the meter's pace.
    std::int64_t frames = 0;
    const int status = ReadInputFrames(
        options, [&] { return output.Intact(); },
        [&](const Frame& frame) {
            if (output.Intact()) {
                writer.WriteReading(ComputeReading(frame, calibration), MeterPaceMs(frames++));
            }
        });
    if (status != 0) {
        return status;
    }
    if (output.Intact()) {
        writer.Finish();
    }
    return output.Flush() ? 0 : output.FailureStatus();
}

}  // namespace

int main(int argc, char** argv) {
    bool outputClosed = false;
#ifdef _WIN32
    // The same bytes as on Linux: no "\r" before each "\n" written, and a Ctrl+Z byte (0x1A) in
    // a capture on standard input is data, not its end.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#else
    outputClosed = OpenClosedStandardDescriptors().test(STDOUT_FILENO);
    // A reader that has gone away or the size limit makes a failed write, handled like any other;
    // a reader that is only slow is waited for.
    IgnoreWriteSignals();
    LetOutputWaitForItsReader(STDOUT_FILENO);
#endif
    if (CStandardOutput output; !output.Open(outputClosed)) {
        return output.FailureStatus();
    }
    DecodeOptions options;
    std::string error;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    if (!ParseDecodeOptions(std::vector<std::string>(argv + 1, argv + argc), options, error, now)) {
        std::fputs(BadUseText(kProgram, error).c_str(), stderr);
        return kBadUseStatus;
    }
    if (options.action == DecodeAction::kHelp) {
        std::fputs(DecodeHelp().c_str(), stdout);
        CStandardOutput output;
        return output.Flush() ? 0 : output.FailureStatus();
    }
    if (options.action == DecodeAction::kVersion) {
        std::fputs(VersionText(kProgram).c_str(), stdout);
        CStandardOutput output;
        return output.Flush() ? 0 : output.FailureStatus();
    }
#ifndef TOLVEX_DECODE_PLOT
    if (options.output == DecodeOutput::kPlot) {
        Complain(
            "this build cannot draw; --plot needs the build with the application "
            "(TOLVEX_BUILD_APP)");
        return 2;
    }
#endif
#ifdef TOLVEX_DECODE_LIST_PORTS
    if (options.action == DecodeAction::kListPorts) {
        return ListPorts();
    }
#else
    if (options.action == DecodeAction::kListPorts) {
        Complain(
            "this build cannot list the serial devices; --list-ports needs the Linux build with "
            "the application (TOLVEX_BUILD_APP)");
        return 2;
    }
#endif
#ifndef TOLVEX_DECODE_PORT
    if (options.port != 0) {
        Complain(
            "this build reads files only; --port needs the build with the application "
            "(TOLVEX_BUILD_APP)");
        return 2;
    }
#endif

#ifndef TOLVEX_DECODE_HISTORY
    if (!options.historyPath.empty()) {
        Complain("this build has no history store; --history needs the Linux build");
        return 2;
    }
#endif

    CalibrationTable calibration;
    if (!options.calibrationPath.empty()) {
        LoadCalibration(calibration, options.calibrationPath);
        if (!calibration.valid) {
            Complain(CalibrationFault(options.calibrationPath) + "; decoding uncalibrated");
        }
    }

#ifdef TOLVEX_DECODE_PORT
    if (options.port != 0) {
        return DecodeLivePort(options, calibration);
    }
#endif
#ifdef TOLVEX_DECODE_HISTORY
#ifdef TOLVEX_DECODE_PLOT
    if (!options.historyPath.empty() && !options.haveInput &&
        options.output == DecodeOutput::kPlot) {
        return PlotHistory(argc, argv, options);
    }
#endif
    if (!options.historyPath.empty() && !options.haveInput) {
        return DecodeHistory(options);
    }
    if (!options.historyPath.empty()) {
        return ImportCapture(options, calibration, [&](const CFrameAssembler::FrameHandler& f) {
            return ReadInputFrames(
                options, [] { return true; }, f);
        });
    }
#endif
#ifdef TOLVEX_DECODE_PLOT
    if (options.output == DecodeOutput::kPlot) {
        return PlotFile(argc, argv, options, calibration);
    }
#endif
    return DecodeFile(options, calibration);
}
