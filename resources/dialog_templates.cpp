// SPDX-License-Identifier: MIT
#include <array>

#include "resources/control_ids.h"
#include "resources/dialog_template.h"

namespace {

using K = ControlKind;
namespace F = ControlFlag;
namespace Id = ControlId;

// Push buttons take the focus in template order; Exit comes first, so it has the focus after start.
constexpr ControlTemplate kMainControls[] = {
    {K::kPushButton, Id::kExit, "Exit", 7, 155, 74, 16, F::kTabStop},
    {K::kGroupBox, Id::kStatic, "Voltage", 7, 7, 154, 37},
    {K::kGroupBox, Id::kStatic, "Current", 7, 44, 154, 37},
    {K::kPushButton, Id::kOptions, "Options", 7, 137, 74, 16, F::kTabStop},
    {K::kPushButton, Id::kStartRecord, "Start record", 87, 137, 74, 16, F::kTabStop},
    {K::kPushButton, Id::kStopRecord, "Stop record", 87, 155, 74, 16, F::kTabStop | F::kDisabled},
    {K::kCentredText, Id::kVoltageDisplay, "No input", 13, 15, 141, 27},
    {K::kCentredText, Id::kCurrentDisplay, "No input", 13, 53, 141, 25},
    {K::kCentredText, Id::kCurrentRange, "Not available", 60, 118, 94, 10},
    {K::kText, Id::kPortStatus, "Not ready!", 39, 92, 35, 10},
    {K::kText, Id::kMeterStatus, "OFF", 49, 105, 31, 10},
    {K::kGroupBox, Id::kStatic, "Specification", 7, 82, 154, 51},
    {K::kText, Id::kStatic, "Port:", 13, 92, 20, 10},
    {K::kText, Id::kStatic, "Tolvexer:", 13, 105, 32, 10},
    {K::kText, Id::kStatic, "Current range:", 13, 118, 52, 10},
    {K::kText, Id::kStatic, "Ranges:", 84, 92, 30, 10},
    {K::kText, Id::kRanges, "--", 132, 92, 18, 10},
    {K::kText, Id::kStatic, "Records:", 84, 105, 35, 10},
    {K::kCentredText, Id::kRecordCount, "0", 120, 105, 35, 10},
};

// Each row fills ControlTemplate by position and may stop early, leaving flags and iconId at their
// defaults. The icon row has to spell out kNone, because iconId comes after flags. TOLVEX_VERSION
// must be a string literal, since it is joined to the text before it during compilation. Dot
// carries kGroupStart and Comma does not, so Comma continues the group Dot opens; keep the two
// together and in this order. Labels share kStatic and cannot be told apart by number.
constexpr ControlTemplate kOptionsControls[] = {
    {K::kIcon, Id::kStatic, "", 18, 7, 20, 20, F::kNone, ResourceId::kAppIcon},
    // The version the build knows, so the About box and --version never disagree.
    {K::kText, Id::kStatic, "TolvexUSB Version " TOLVEX_VERSION, 56, 7, 85, 8},
    {K::kDefaultPushButton, Id::kOk, "OK", 49, 120, 50, 14, F::kTabStop},
    {K::kText, Id::kStatic, "Record file:", 7, 41, 105, 11},
    {K::kEdit, Id::kFileName, "", 7, 52, 138, 12, F::kTabStop},
    {K::kText, Id::kStatic, "Period [sec]:", 7, 70, 53, 11},
    {K::kEdit, Id::kPeriod, "", 7, 82, 54, 13, F::kTabStop},
    {K::kText, Id::kStatic, "COM port number:", 84, 70, 61, 11},
    {K::kEdit, Id::kPort, "", 83, 82, 62, 15, F::kTabStop},
    {K::kText, Id::kStatic, "Decimal separator:", 7, 103, 63, 11},
    {K::kRadioButton, Id::kDot, "Dot", 70, 102, 30, 13, F::kGroupStart},
    {K::kRadioButton, Id::kComma, "Comma", 102, 102, 37, 13},
};

// The Limits dialog: its texts (headings, row labels, the choices) are the presenter's, set when
// it opens, so both windows say the same.
// Each heading over its column: the labels, limit, hysteresis, delay, the list, the command.
constexpr int kHeadingX[Id::kLimitHeadingCount] = {7, 80, 124, 168, 202, 276};
constexpr int kHeadingWidth[Id::kLimitHeadingCount] = {70, 40, 40, 30, 70, 162};
constexpr int kRowTop = 20;
constexpr int kRowPitch = 18;
constexpr int kMessageTop = kRowTop + Id::kLimitRowCount * kRowPitch + 2;
constexpr int kButtonTop = kMessageTop + 26;
constexpr std::size_t kLimitsControlCount = Id::kLimitHeadingCount + Id::kLimitRowCount * 7 + 3;

constexpr std::array<ControlTemplate, kLimitsControlCount> LimitsControls() {
    std::array<ControlTemplate, kLimitsControlCount> controls{};
    std::size_t next = 0;
    for (int column = 0; column < Id::kLimitHeadingCount; ++column) {
        controls[next++] = {K::kText, Id::kLimitHeadings + column, "", kHeadingX[column],
                            7,        kHeadingWidth[column],       9};
    }
    for (int row = 0; row < Id::kLimitRowCount; ++row) {
        const int y = kRowTop + row * kRowPitch;
        const auto field = [row](int f) { return Id::LimitField(row, f); };
        controls[next++] = {K::kText, field(Id::kLimitLabel), "", 7, y + 2, 70, 9};
        controls[next++] = {K::kEdit, field(Id::kLimitValue), "", 80, y, 40, 13, F::kTabStop};
        controls[next++] = {K::kEdit, field(Id::kLimitHysteresis), "", 124, y, 40, 13, F::kTabStop};
        controls[next++] = {K::kEdit, field(Id::kLimitDelay), "", 168, y, 30, 13, F::kTabStop};
        controls[next++] = {K::kDropList, field(Id::kLimitRecording), "", 202, y, 70, 60,
                            F::kTabStop};
        controls[next++] = {K::kCheckBox, field(Id::kLimitRunCommand), "", 276, y + 1, 10, 11,
                            F::kTabStop};
        controls[next++] = {K::kEdit, field(Id::kLimitCommand),  "", 288, y, 150,
                            13,       F::kTabStop | F::kDisabled};
    }
    controls[next++] = {K::kText, Id::kLimitsMessage, "", 7, kMessageTop, 431, 22};
    controls[next++] = {K::kDefaultPushButton, Id::kOk, "OK", 334, kButtonTop, 50, 14, F::kTabStop};
    controls[next++] = {K::kPushButton, Id::kCancel, "Cancel", 388,
                        kButtonTop,     50,          14,       F::kTabStop};
    return controls;
}

constexpr std::array<ControlTemplate, kLimitsControlCount> kLimitsControls = LimitsControls();

// After the font come its point size, 8, then width and height. The group boxes end at 7 + 154 =
// 161 and the lower buttons at 155 + 16 = 171, which leaves a margin of 7 within 168 by 178. The
// span takes its length from the array, so a new row needs no count changed here.
constexpr DialogTemplate kMainDialog{
    ResourceId::kMainDialog, "TolvexUSB", "MS Sans Serif", 8, 168, 178, true, true, kMainControls};

// The same margin of 7 holds here: the edits end at 145 of 152 and the OK button at 134 of 141.
// The two false values are minimiseBox and ownTaskbarEntry, which the main dialog sets.
constexpr DialogTemplate kOptionsDialog{ResourceId::kOptionsDialog,
                                        "TolvexUSB options",
                                        "MS Sans Serif",
                                        8,
                                        152,
                                        141,
                                        false,
                                        false,
                                        kOptionsControls};

constexpr DialogTemplate kLimitsDialog{ResourceId::kLimitsDialog,
                                       "Limits",
                                       "MS Sans Serif",
                                       8,
                                       445,
                                       kButtonTop + 21,
                                       false,
                                       false,
                                       kLimitsControls};

}  // namespace

const DialogTemplate& MainDialogTemplate() {
    return kMainDialog;
}
const DialogTemplate& OptionsDialogTemplate() {
    return kOptionsDialog;
}
const DialogTemplate& LimitsDialogTemplate() {
    return kLimitsDialog;
}
