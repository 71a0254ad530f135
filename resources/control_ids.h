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

// Controls that are never addressed.
constexpr int kStatic = -1;
}  // namespace ControlId

namespace ResourceId {
constexpr int kOptionsDialog = 100;
constexpr int kAboutString = 101;
constexpr int kMainDialog = 102;
constexpr int kAppIcon = 128;
}  // namespace ResourceId

// Window-menu commands: the About entry and the window commands it sits below.
namespace SysCommand {
constexpr unsigned kAbout = 0x0010;
constexpr unsigned kMinimize = 0xF020;
constexpr unsigned kClose = 0xF060;
}  // namespace SysCommand
