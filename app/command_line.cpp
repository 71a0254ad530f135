// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <QStringList>
#include <array>

#include "cli/option_reader.h"
#include "cli/usage_text.h"

namespace {

// Turns the argument words into one StartRequest and decides whether a window could be shown, both
// without an application object. ReadOptions matches the words against kRules and hands what it
// finds to the take callback, which fills the request by option id. DisplayAvailable then weighs
// that request against an environment lookup supplied by the caller, so values from the command
// line come before or stand in for the variables. No state is kept between calls.
constexpr const char* kProgram = "tolvexusb";

constexpr const char* kHelp =
    "Usage: tolvexusb [OPTION]...\n"
    "Shows and records the readings of a volt/ampere meter on a serial port.\n"
    "\n"
    "  -h, --help            print this help and exit\n"
    "      --history FILE    keep the history of every reading in FILE for this run\n"
    "      --no-history      keep no history for this run\n"
    "      --show-port       print the stored port number and the device it opens, and exit\n"
    "      --version         print the version and exit\n"
    "      --mqtt URL, --mqtt-user NAME, --mqtt-password-file FILE, --mqtt-ca FILE,\n"
    "      --mqtt-base TOPIC, --mqtt-every-reading, --mqtt-no-late\n"
    "                        publish the readings to an MQTT broker, as tolvexusb-logger does\n"
    "\n"
    "Without either history option the History dialog's choice holds, by default\n"
    "$XDG_DATA_HOME/Halvorn/tolvexusb/history.sqlite.\n"
    "The standard Qt options (for example -platform offscreen, -style Fusion) are accepted.\n";

enum : int {
    kHelpOption,
    kShowPortOption,
    kVersionOption,
    kHistoryOption,
    kNoHistoryOption,
    kPlatform,
    kDisplay,
    kQtOption
};

// Ours, then the options QGuiApplication and QApplication take for themselves (their
// documentation lists them): those must not count as unknown here.
constexpr OptionRule kRules[] = {
    {"help", false, kHelpOption, 'h'},
    {"show-port", false, kShowPortOption},
    {"version", false, kVersionOption},
    {"history", true, kHistoryOption},
    {"no-history", false, kNoHistoryOption},
    {"platform", true, kPlatform},
    {"display", true, kDisplay},
    {"platformpluginpath", true, kQtOption},
    {"platformtheme", true, kQtOption},
    {"plugin", true, kQtOption},
    {"qmljsdebugger", true, kQtOption},
    {"qwindowgeometry", true, kQtOption},
    {"qwindowicon", true, kQtOption},
    {"qwindowtitle", true, kQtOption},
    {"session", true, kQtOption},
    {"geometry", true, kQtOption},
    {"style", true, kQtOption},
    {"stylesheet", true, kQtOption},
    {"reverse", false, kQtOption},
    {"widgetcount", false, kQtOption},
    {"nograb", false, kQtOption},
    {"dograb", false, kQtOption},
    {"sync", false, kQtOption},
};

struct DisplayNeed {
    // Compared with startsWith, so "wayland" also covers a plugin name such as "wayland-egl".
    const char* platformPrefix;
    const char* variable;
};

// Platform plugins that talk to a display server, and where each finds it.
constexpr std::array kDisplayNeeds{
    DisplayNeed{"xcb", "DISPLAY"},
    DisplayNeed{"wayland", "WAYLAND_DISPLAY"},
};

// Answers for a single plugin. The first row whose prefix fits decides, and a name that fits no
// row counts as needing no display.
bool PlatformUsable(const QString& platform, const StartRequest& request,
                    const EnvironmentLookup& environment) {
    // "vnc:size=800x600": the plugin's name comes before its arguments.
    const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();
    for (const DisplayNeed& need : kDisplayNeeds) {
        if (name.startsWith(QLatin1String(need.platformPrefix))) {
            // The -display value names an X11 display, so it replaces DISPLAY only: "wayland" with
            // -display :1 and an empty WAYLAND_DISPLAY is still unusable.
            const bool givenOnCommandLine =
                need.variable == QLatin1String("DISPLAY") && !request.displayName.isEmpty();
            return givenOnCommandLine || !environment(need.variable).isEmpty();
        }
    }
    return true;
}

}  // namespace

StartRequest ReadCommandLine(const std::vector<std::string>& words) {
    StartRequest request;
    const auto take = [&](int id, const std::string& value, std::string& complaint) {
        switch (id) {
            case kOperand:
                complaint = ExtraOperand(value);
                return OptionStep::kRefuse;
            case kHelpOption:
                request.action = StartAction::kPrintHelp;
                request.text = kHelp;
                return OptionStep::kEnd;
            case kShowPortOption:
                request.action = StartAction::kPrintPort;
                return OptionStep::kEnd;
            case kVersionOption:
                request.action = StartAction::kPrintVersion;
                request.text = VersionText(kProgram);
                return OptionStep::kEnd;
            case kHistoryOption:
                if (value.empty() || request.history.none) {
                    complaint = value.empty() ? "--history needs a file name"
                                              : "--history and --no-history exclude each other";
                    return OptionStep::kRefuse;
                }
                request.history.file = value;
                break;
            case kNoHistoryOption:
                if (request.history.file) {
                    complaint = "--history and --no-history exclude each other";
                    return OptionStep::kRefuse;
                }
                request.history.none = true;
                break;
            case kPlatform:
                request.platform = QString::fromLocal8Bit(value);
                break;
            case kDisplay:
                request.displayName = QString::fromLocal8Bit(value);
                break;
            default:
                break;
        }
        return OptionStep::kGoOn;
    };
    // Qt's own options are single-dash words ("-platform offscreen").
    std::string complaint;
    if (!ReadOptions(words, kRules, take, complaint, true)) {
        request = {};
        request.action = StartAction::kBadUse;
        request.text = BadUseText(kProgram, complaint);
    }
    return request;
}

// The -platform value wins over QT_QPA_PLATFORM; only when both are empty does either display
// variable suffice.
bool DisplayAvailable(const StartRequest& request, const EnvironmentLookup& environment) {
    QString platforms = request.platform;
    if (platforms.isEmpty()) {
        platforms = environment("QT_QPA_PLATFORM");
    }
    if (platforms.isEmpty()) {
        // Qt picks the plugin for the desktop it finds.
        for (const DisplayNeed& need : kDisplayNeeds) {
            if (!environment(need.variable).isEmpty()) {
                return true;
            }
        }
        // With both variables empty, -display is the last sign of a display.
        return !request.displayName.isEmpty();
    }
    // "wayland;xcb": Qt tries each in turn.
    for (const QString& platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // One usable entry is enough: for "wayland;xcb" with only DISPLAY set, the first fails and
        // the second returns true.
        if (PlatformUsable(platform, request, environment)) {
            return true;
        }
    }
    // A value made only of semicolons also ends here, since the empty parts are skipped.
    return false;
}

std::string NoDisplayText() {
    return ComplaintText(kProgram,
                         "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); run "
                         "it in a desktop session or over ssh -X, or use tolvexusb-decode --port N "
                         "to log without a screen.");
}
