#include "tools/decode_options.h"

bool ParseDecodeOptions(const std::vector<std::string>& args, DecodeOptions& options,
                        std::string& error) {
    bool haveFile = false;
    bool haveMode = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--separator" || arg == "--calibration";
        if (takesValue && i + 1 >= args.size()) {
            error = "option " + arg + " needs a value";
            return false;
        }
        if (arg == "--separator") {
            const std::string& value = args[++i];
            if (value.size() != 1) {
                error = "separator must be exactly one character, got '" + value + "'";
                return false;
            }
            options.separator = value[0];
        } else if (arg == "--calibration") {
            options.calibrationPath = args[++i];
        } else if (arg == "--display" || arg == "--csv") {
            if (haveMode) {
                error = "--display and --csv exclude each other";
                return false;
            }
            haveMode = true;
            options.output = arg == "--csv" ? DecodeOutput::Csv : DecodeOutput::Display;
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            if (haveFile) {
                error = "only one input file may be given";
                return false;
            }
            haveFile = true;
            options.inputPath = arg;
        }
    }
    return true;
}
