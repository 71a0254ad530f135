// SPDX-License-Identifier: MIT
#pragma once
// Control, command and resource numbers shared by the dialogs and their templates.

namespace ControlId {
// Main window (template 102).
constexpr int kExit = 1;
constexpr int kOptions = 1000;
constexpr int kStartRecord = 1001;
constexpr int kStopRecord = 1002;
constexpr int kVoltageDisplay = 1003;
constexpr int kCurrentDisplay = 1004;
constexpr int kCurrentRange = 1005;
constexpr int kMeterStatus = 1009;
constexpr int kPortStatus = 1010;
constexpr int kRanges = 1011;
constexpr int kRecordCount = 1012;

// Options dialog (template 100).
constexpr int kOk = 1;
constexpr int kFileName = 1006;
constexpr int kPeriod = 1007;
constexpr int kPort = 1008;
constexpr int kDot = 1014;
constexpr int kComma = 1015;

// Limits dialog (template 103): a row of fields for each channel and side, in the presenter's
// order (presenter/limit_form.h), row r's field f numbered kLimitRows + r * kLimitRowStep + f.
constexpr int kCancel = 2;
constexpr int kLimitRows = 1100;
constexpr int kLimitRowStep = 10;
constexpr int kLimitLabel = 0;
constexpr int kLimitValue = 1;
constexpr int kLimitHysteresis = 2;
constexpr int kLimitDelay = 3;
constexpr int kLimitRecording = 4;
constexpr int kLimitRunCommand = 5;
constexpr int kLimitCommand = 6;
constexpr int kLimitRowCount = 6;
// The column headings, numbered from kLimitHeadings, and why OK was refused.
constexpr int kLimitHeadings = 1180;
constexpr int kLimitHeadingCount = 6;
constexpr int kLimitsMessage = 1190;
constexpr int LimitField(int row, int field) {
    return kLimitRows + row * kLimitRowStep + field;
}

// Controls that are never addressed.
constexpr int kStatic = -1;
}  // namespace ControlId

namespace ResourceId {
constexpr int kOptionsDialog = 100;
constexpr int kAboutString = 101;
constexpr int kMainDialog = 102;
constexpr int kLimitsDialog = 103;
constexpr int kAppIcon = 128;
}  // namespace ResourceId

// Window-menu commands: the program's entries (About, Limits, Acknowledge alarms) and the window
// commands they sit below.
namespace SysCommand {
constexpr unsigned kAbout = 0x0010;
constexpr unsigned kLimits = 0x0020;
constexpr unsigned kAcknowledgeAlarms = 0x0030;
constexpr unsigned kMinimize = 0xF020;
constexpr unsigned kClose = 0xF060;
}  // namespace SysCommand
