// SPDX-License-Identifier: MIT
// The Windows window's Limits dialog, opened from the window menu as a person opens it, on a
// screen (Xvfb under Wine), with the simulated meter on a COM port: a limit saved is watched at
// once, colours the readings and is kept in its own registry key beside the settings; bad input
// is said in the dialog and nothing of it is taken.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "alarms/limit_text.h"
#include "alarms/limit_watch.h"
#include "port/meter_port.h"
#include "presenter/limit_profile.h"
#include "resources/control_ids.h"
#include "settings/registry_profile.h"
#include "tests/windows/unix_program.h"
#include "tests/windows/window_fixture.h"
#include "win32/main_dialog.h"
#include "winapi/wide_text.h"

namespace {

using ControlId::LimitField;

// Away from the ports the serial tests use.
constexpr int kLimitsMeterPort = 8;

// The simulator as a meter on Wine's com<kLimitsMeterPort> (5 V, unless `signal` says otherwise),
// until the test is done: it is started through a shell that leaves its process number behind,
// and stopped by it.
class CSimulatedMeter {
  public:
    explicit CSimulatedMeter(const WindowsTestProfile& profile,
                             const std::vector<std::string>& signal = {"--voltage", "5000"})
        : pidFile_(UnixPathOf(profile.WorkDir()) + "/meter.pid"),
          link_(L"Z:" + WideFromUtf8(WinePortLink(kLimitsMeterPort))) {
        std::vector<std::string> arguments = {
            "-c",
            "echo $$ > \"$0\"; sim=$1 link=$2; shift 2; exec \"$sim\" --link \"$link\" \"$@\"",
            pidFile_, SimulatorPath(), WinePortLink(kLimitsMeterPort)};
        arguments.insert(arguments.end(), signal.begin(), signal.end());
        StartUnix("/bin/sh", arguments);
        EXPECT_TRUE(WaitFor([this] { return Linked(); })) << "the simulator made no line";
    }
    ~CSimulatedMeter() {
        StartUnix("/bin/sh", {"-c", "kill $(cat \"$0\")", pidFile_});
        EXPECT_TRUE(WaitFor([this] { return !Linked(); })) << "the simulator kept its line";
    }
    CSimulatedMeter(const CSimulatedMeter&) = delete;
    CSimulatedMeter& operator=(const CSimulatedMeter&) = delete;

  private:
    // Seen in the folder's list: Windows takes any path that ends in com<n> for the device.
    bool Linked() const {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(link_.parent_path(), error)) {
            if (entry.path().filename() == link_.filename()) {
                return true;
            }
        }
        return false;
    }

    std::string pidFile_;
    std::filesystem::path link_;
};

// The dialog of this thread with caption `caption`, shown; null when there is none.
HWND ShownDialog(const wchar_t* caption) {
    const HWND found = ::FindWindowW(L"#32770", caption);
    return found != nullptr && ::IsWindowVisible(found) ? found : nullptr;
}

std::string FieldText(HWND dialog, int id) {
    wchar_t text[512] = {};
    ::GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
    return Utf8FromWide(text);
}

// Whether some pixel of control `id`, as the screen shows it, is in the alarm's red.
bool ShownInRed(HWND dialog, int id) {
    const HWND control = ::GetDlgItem(dialog, id);
    RECT rect{};
    ::GetClientRect(control, &rect);
    const HDC dc = ::GetDC(control);
    bool red = false;
    for (LONG y = rect.top; y < rect.bottom && !red; ++y) {
        for (LONG x = rect.left; x < rect.right && !red; ++x) {
            const COLORREF pixel = ::GetPixel(dc, x, y);
            red = GetRValue(pixel) > 0x90 && GetGValue(pixel) < 0x40 && GetBValue(pixel) < 0x40;
        }
    }
    ::ReleaseDC(control, dc);
    return red;
}

// A row of the Limits dialog as a person fills it in.
struct RowTyping {
    int row;  // 0 voltage low, 1 voltage high, 2 current low, ...
    const wchar_t* limit;
    const wchar_t* hysteresis = L"";
    const wchar_t* delay = L"1";
    int recording = 0;
    const wchar_t* command = nullptr;  // the box ticked when set
};

void Type(HWND limits, const RowTyping& typing) {
    ::SetDlgItemTextW(limits, LimitField(typing.row, ControlId::kLimitValue), typing.limit);
    ::SetDlgItemTextW(limits, LimitField(typing.row, ControlId::kLimitHysteresis),
                      typing.hysteresis);
    ::SetDlgItemTextW(limits, LimitField(typing.row, ControlId::kLimitDelay), typing.delay);
    ::SendDlgItemMessageW(limits, LimitField(typing.row, ControlId::kLimitRecording), CB_SETCURSEL,
                          static_cast<WPARAM>(typing.recording), 0);
    const HWND box = ::GetDlgItem(limits, LimitField(typing.row, ControlId::kLimitRunCommand));
    const bool ticked = ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (ticked != (typing.command != nullptr)) {
        ::SendMessageW(box, BM_CLICK, 0, 0);
    }
    ::SetDlgItemTextW(limits, LimitField(typing.row, ControlId::kLimitCommand),
                      typing.command != nullptr ? typing.command : L"");
}

void PressOk(HWND limits) {
    ::SendMessageW(::GetDlgItem(limits, ControlId::kOk), BM_CLICK, 0, 0);
}

class LimitsDialogTest : public WindowTest {
  protected:
    // The window menu's Limits entry, chosen: posted, as the menu posts it, so that the dialog's
    // modal loop runs outside the step.
    bool ChooseLimits(CMeterDialog& dialog) {
        const HMENU menu = ::GetSystemMenu(dialog.Handle(), FALSE);
        wchar_t entry[64] = {};
        ::GetMenuStringW(menu, SysCommand::kLimits, entry, 64, MF_BYCOMMAND);
        EXPECT_EQ(std::wstring(entry), L"&Limits...");
        return ::PostMessageW(dialog.Handle(), WM_SYSCOMMAND, SysCommand::kLimits, 0) != 0;
    }
    static std::string Kept(const char* entry) {
        CRegistryProfile limits(kLimitsSection);
        const std::string text = limits.ReadString(entry, "(none)");
        limits.Close();
        return text;
    }
    static std::vector<std::string> Watched(CMeterDialog& dialog) {
        std::vector<std::string> texts;
        for (const LimitSetting& limit : dialog.LimitsPresenter().Limits()) {
            texts.push_back(FormatLimit(limit));
        }
        return texts;
    }
};

TEST_F(LimitsDialogTest, ALimitSavedFromTheWindowMenuIsKeptAndColoursTheReadings) {
    PutSetting(L"Port", kLimitsMeterPort);
    PutSetting(L"FileName", L"kept.txt");
    const auto settingsBefore = profile.GetRaw(L"FileName").bytes + profile.GetRaw(L"Port").bytes;
    CSimulatedMeter meter(profile);
    CMeterPort port;
    CMeterDialog dialog(port);
    CDialogScript script;
    HWND limits = nullptr;
    script.Run(
        dialog,
        {
            // A reading, in its own colour: no limit yet.
            [&] {
                return dialog.ControlText(ControlId::kVoltageDisplay).find('V') !=
                       std::string::npos;
            },
            [&] {
                EXPECT_FALSE(ShownInRed(dialog.Handle(), ControlId::kVoltageDisplay));
                return ChooseLimits(dialog);
            },
            [&] {
                limits = ShownDialog(L"Limits");
                if (limits == nullptr) {
                    return false;
                }
                EXPECT_EQ(FieldText(limits, LimitField(1, ControlId::kLimitLabel)),
                          "Voltage above (V)");
                EXPECT_FALSE(::IsWindowEnabled(
                    ::GetDlgItem(limits, LimitField(1, ControlId::kLimitCommand))));
                Type(limits, {1, L"4.5", L"0.1", L"2"});
                PressOk(limits);
                return true;
            },
            [&] { return ShownDialog(L"Limits") == nullptr; },
            // 5 V is above 4.5 V: after two readings the alarm stands, and the readings are red.
            [&] { return ShownInRed(dialog.Handle(), ControlId::kVoltageDisplay); },
            [&] {
                EXPECT_TRUE(ShownInRed(dialog.Handle(), ControlId::kCurrentDisplay));
                EXPECT_EQ(Kept("VoltageHigh"), "voltage>4.5,hysteresis=0.1,delay=2");
                EXPECT_EQ(Kept("VoltageLow"), "");
                // Opened again, the dialog shows what it keeps.
                return ChooseLimits(dialog);
            },
            [&] {
                limits = ShownDialog(L"Limits");
                if (limits == nullptr) {
                    return false;
                }
                EXPECT_EQ(FieldText(limits, LimitField(1, ControlId::kLimitValue)), "4.5");
                EXPECT_EQ(FieldText(limits, LimitField(1, ControlId::kLimitDelay)), "2");
                ::SendMessageW(::GetDlgItem(limits, ControlId::kCancel), BM_CLICK, 0, 0);
                return true;
            },
            [&] { return ShownDialog(L"Limits") == nullptr; },
        });
    EXPECT_EQ(Watched(dialog), std::vector<std::string>{"voltage>4.5,hysteresis=0.1,delay=2"});
    // The settings' own key is as it was.
    EXPECT_EQ(profile.GetRaw(L"FileName").bytes + profile.GetRaw(L"Port").bytes, settingsBefore);
}

// Events of the kind asked for, as the limits tell them.
class CAlarmEvents final : public IAlarmListener {
  public:
    void OnAlarm(const AlarmNotice& notice) override { kinds_.push_back(notice.event.kind); }
    bool Saw(AlarmEventKind kind) const {
        return std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end();
    }

  private:
    std::vector<AlarmEventKind> kinds_;
};

// A cleared alarm stays latched, and red, until acknowledged: the window has no trend window to
// do it in, so its window menu does.
TEST_F(LimitsDialogTest, ALatchedAlarmIsAcknowledgedFromTheWindowMenu) {
    PutSetting(L"Port", kLimitsMeterPort);
    {
        CRegistryProfile kept(kLimitsSection);
        SaveLimits(kept, {std::get<LimitSetting>(ParseLimit("voltage>100"))});
    }
    // 2.65 V, -26 mV, 126 V, over and over: the alarm rises and clears each time round.
    CSimulatedMeter meter(profile, {"--replay", TOLVEX_SAMPLE_STREAM, "--loop"});
    CMeterPort port;
    CMeterDialog dialog(port);
    CAlarmEvents events;
    dialog.LimitsPresenter().AddListener(events);
    CDialogScript script;
    script.Run(dialog, {
                           [&] { return events.Saw(AlarmEventKind::kClear); },
                           [&] {
                               const HMENU menu = ::GetSystemMenu(dialog.Handle(), FALSE);
                               wchar_t entry[64] = {};
                               ::GetMenuStringW(menu, SysCommand::kAcknowledgeAlarms, entry, 64,
                                                MF_BYCOMMAND);
                               EXPECT_EQ(std::wstring(entry), L"Ac&knowledge alarms");
                               return ::PostMessageW(dialog.Handle(), WM_SYSCOMMAND,
                                                     SysCommand::kAcknowledgeAlarms, 0) != 0;
                           },
                           [&] { return events.Saw(AlarmEventKind::kAcknowledge); },
                       });
}

TEST_F(LimitsDialogTest, BadInputIsSaidInTheDialogAndNothingOfItIsTaken) {
    {
        CRegistryProfile kept(kLimitsSection);
        SaveLimits(kept, {std::get<LimitSetting>(ParseLimit("voltage<3"))});
    }
    const std::vector<std::string> before = {"voltage<3"};
    const struct {
        const char* name;
        std::vector<RowTyping> rows;
        const char* message;
    } cases[] = {
        {"not a number",
         {{1, L"4.2"}, {2, L"lots"}},
         "The limit \"lots\" of current is not a number of A."},
        {"low above high",
         {{0, L"4.2"}, {1, L"3.0"}},
         "The low limit of voltage, 4.2 V, is not below its high limit, 3 V."},
        {"hysteresis wider than the band",
         {{0, L"3.0"}, {1, L"4.2", L"1.5"}},
         "The hysteresis of the high limit of voltage, 1.5 V, is not smaller than the band "
         "between the limits, 1.2 V."},
        {"a decimal comma", {{0, L"3,5"}}, "The limit \"3,5\" of voltage has a comma"},
        {"delay not a number", {{5, L"10", L"", L"soon"}}, "The delay \"soon\" is not a whole"},
        {"command missing", {{3, L"2", L"", L"1", 0, L"  "}}, "The command is empty."},
        {"command not there",
         {{3, L"2", L"", L"1", 0, L"no-such-alarm-program.exe --now"}},
         "The command \"no-such-alarm-program.exe\" is not a program that can be run"},
    };
    CMeterPort port;
    CMeterDialog dialog(port);
    std::vector<CDialogScript::Step> steps;
    HWND limits = nullptr;
    for (const auto& c : cases) {
        steps.push_back([&] { return ChooseLimits(dialog); });
        steps.push_back([&] {
            limits = ShownDialog(L"Limits");
            if (limits == nullptr) {
                return false;
            }
            for (const RowTyping& row : c.rows) {
                Type(limits, row);
            }
            PressOk(limits);
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(::IsWindowVisible(limits)) << "OK refused";
            const std::string shown = FieldText(limits, ControlId::kLimitsMessage);
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
            ::SendMessageW(::GetDlgItem(limits, ControlId::kCancel), BM_CLICK, 0, 0);
            return true;
        });
        steps.push_back([&] {
            if (ShownDialog(L"Limits") != nullptr) {
                return false;
            }
            SCOPED_TRACE(c.name);
            // Nothing of it is watched or kept: the good rows beside the bad one neither.
            EXPECT_EQ(Watched(dialog), before);
            EXPECT_EQ(Kept("VoltageLow"), "voltage<3");
            for (const char* untouched :
                 {"VoltageHigh", "CurrentLow", "CurrentHigh", "PowerHigh"}) {
                EXPECT_EQ(Kept(untouched), "") << untouched;
            }
            return true;
        });
    }
    CDialogScript script;
    script.Run(dialog, std::move(steps));
}

}  // namespace
