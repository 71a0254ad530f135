// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <QCommandLineParser>
#include <array>

namespace {

struct QtOption {
    const char* name;
    const char* valueName;  // nullptr for a plain switch
};

// The options QGuiApplication and QApplication take for themselves (their documentation lists
// them); they must not count as unknown here.
constexpr std::array kQtOptions{
    QtOption{"platform", "name"},       QtOption{"platformpluginpath", "path"},
    QtOption{"platformtheme", "name"},  QtOption{"plugin", "plugin"},
    QtOption{"qmljsdebugger", "value"}, QtOption{"qwindowgeometry", "geometry"},
    QtOption{"qwindowicon", "icon"},    QtOption{"qwindowtitle", "title"},
    QtOption{"session", "session"},     QtOption{"display", "display"},
    QtOption{"geometry", "geometry"},   QtOption{"style", "style"},
    QtOption{"stylesheet", "sheet"},    QtOption{"reverse", nullptr},
    QtOption{"widgetcount", nullptr},   QtOption{"nograb", nullptr},
    QtOption{"dograb", nullptr},        QtOption{"sync", nullptr},
};

struct DisplayNeed {
    const char* platformPrefix;
    const char* variable;
};

// Platform plugins that talk to a display server, and where each finds it.
constexpr std::array kDisplayNeeds{
    DisplayNeed{"xcb", "DISPLAY"},
    DisplayNeed{"wayland", "WAYLAND_DISPLAY"},
};

const QString kSeeHelp = QStringLiteral(" Try 'tolvexusb --help'.");

bool PlatformUsable(const QString& platform, const StartRequest& request,
                    const EnvironmentLookup& environment) {
    // "vnc:size=800x600": the plugin's name comes before its arguments.
    const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();
    for (const DisplayNeed& need : kDisplayNeeds) {
        if (name.startsWith(QLatin1String(need.platformPrefix))) {
            const bool givenOnCommandLine =
                need.variable == QLatin1String("DISPLAY") && !request.displayName.isEmpty();
            return givenOnCommandLine || !environment(need.variable).isEmpty();
        }
    }
    return true;
}

}  // namespace

StartRequest ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Shows and records the readings of a volt/ampere meter on a serial port.\n"
        "The standard Qt options (for example -platform offscreen, -style Fusion) are accepted."));
    // Not addHelpOption(): its --help-all lists Qt's options, which only process() can print.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    for (const QtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.valueName != nullptr) {
            option.setValueName(QString::fromLatin1(qt.valueName));
        }
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    StartRequest request;
    if (!parser.parse(arguments)) {
        request.action = StartAction::kBadUse;
        request.text = QStringLiteral("tolvexusb: ") + parser.errorText() + kSeeHelp;
    } else if (parser.isSet(help)) {
        request.action = StartAction::kPrintHelp;
        request.text = parser.helpText();
    } else if (parser.isSet(version)) {
        request.action = StartAction::kPrintVersion;
        request.text = QStringLiteral("tolvexusb " TOLVEX_VERSION "\n");
    } else if (!parser.positionalArguments().isEmpty()) {
        request.action = StartAction::kBadUse;
        request.text = QStringLiteral("tolvexusb: unexpected argument '%1'.")
                           .arg(parser.positionalArguments().constFirst()) +
                       kSeeHelp;
    } else {
        request.platform = parser.value(QStringLiteral("platform"));
        request.displayName = parser.value(QStringLiteral("display"));
    }
    return request;
}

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
        return !request.displayName.isEmpty();
    }
    // "wayland;xcb": Qt tries each in turn.
    for (const QString& platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (PlatformUsable(platform, request, environment)) {
            return true;
        }
    }
    return false;
}

QString NoDisplayText() {
    return QStringLiteral(
        "tolvexusb: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); run it in a "
        "desktop session or over ssh -X, or use tolvexusb-decode --port N to log without a "
        "screen.");
}
