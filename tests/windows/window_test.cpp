// SPDX-License-Identifier: MIT
// The Windows window and its Options dialog, run modally as the program runs them, on a screen
// (Xvfb under Wine): a timer of the test's steps through what a person would see.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "port/meter_port.h"
#include "resources/control_ids.h"
#include "tests/windows/unix_program.h"
#include "tests/windows/window_fixture.h"
#include "tests/windows/windows_test_profile.h"
#include "win32/main_dialog.h"
#include "win32/options_dialog.h"
#include "winapi/wide_text.h"

namespace {

// The tooltip window that `dialog` owns.
HWND TooltipsOf(HWND dialog) {
    struct Search {
        HWND owner;
        HWND found;
    } search{dialog, nullptr};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t windowClass[64] = {};
            ::GetClassNameW(window, windowClass, 64);
            if (std::wstring(windowClass) == TOOLTIPS_CLASSW &&
                ::GetWindow(window, GW_OWNER) == s.owner) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

POINT CentreOnScreen(HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The tip of the tool that the mouse is over at the centre of control `id`: the window there
// must be a tool of the dialog's tooltips. Empty with a note when there is none.
std::string TipUnderTheMouse(HWND dialog, int id) {
    const HWND hit = ::WindowFromPoint(CentreOnScreen(::GetDlgItem(dialog, id)));
    wchar_t text[1024] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(hit);
    tool.lpszText = text;
    const HWND tooltips = TooltipsOf(dialog);
    if (tooltips == nullptr ||
        ::SendMessageW(tooltips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) == 0) {
        return "(no tool where the mouse is over control " + std::to_string(id) + ")";
    }
    ::SendMessageW(tooltips, TTM_GETTEXTW, static_cast<WPARAM>(std::size(text)),
                   reinterpret_cast<LPARAM>(&tool));
    return Utf8FromWide(text);
}

// Whether the tooltip window shows `text` after the mouse came to rest over control `id`.
bool ShownOnHover(HWND dialog, int id, const std::string& text) {
    const POINT centre = CentreOnScreen(::GetDlgItem(dialog, id));
    POINT now{};
    ::GetCursorPos(&now);
    if (now.x != centre.x || now.y != centre.y) {
        ::SetCursorPos(centre.x, centre.y);
        return false;  // the next ticks see the tip come, after its delay
    }
    const HWND tooltips = TooltipsOf(dialog);
    wchar_t shown[1024] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = shown;
    return tooltips != nullptr && ::IsWindowVisible(tooltips) &&
           ::SendMessageW(tooltips, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != 0 &&
           tool.uId == reinterpret_cast<UINT_PTR>(::GetDlgItem(dialog, id)) &&
           Utf8FromWide(shown) == text;
}

// Why the port is not ready and why Start record failed are the tips of the label and the
// button themselves, where the mouse is: registered on the dialog, they never showed.
TEST_F(WindowTest, WhyStartFailedAndWhyThePortIsNotReadyShowWhereTheMouseIs) {
    const std::wstring record = profile.WorkFile(L"no such folder\\rec.txt").wstring();
    PutSetting(L"FileName", record);
    // Port 0 opens nothing, and says so.
    PutSetting(L"Port", 0);
    const std::string startFailure = "Could not create " + Utf8FromWide(record) + ": ";
    const std::string portReason = "Port number 0 is not one of 1 to 9, so no device is opened.";
    std::string startTip;

    CMeterPort port;
    CMeterDialog dialog(port);
    CDialogScript script;
    script.Run(
        dialog,
        {
            [&] {
                ::SendMessageW(dialog.Handle(), WM_COMMAND,
                               MAKEWPARAM(ControlId::kStartRecord, BN_CLICKED),
                               reinterpret_cast<LPARAM>(dialog.Control(ControlId::kStartRecord)));
                return true;
            },
            [&] {
                // The system's reason follows: "Path not found." here.
                startTip = TipUnderTheMouse(dialog.Handle(), ControlId::kStartRecord);
                EXPECT_EQ(startTip.substr(0, startFailure.size()), startFailure);
                EXPECT_GT(startTip.size(), startFailure.size() + 1);
                EXPECT_EQ(TipUnderTheMouse(dialog.Handle(), ControlId::kPortStatus), portReason);
                return true;
            },
            [&] { return ShownOnHover(dialog.Handle(), ControlId::kStartRecord, startTip); },
            [&] { return ShownOnHover(dialog.Handle(), ControlId::kPortStatus, portReason); },
        });
}

// The port field's tip names the device the typed number opens and the ports the system lists,
// as the Linux Options dialog does, and follows what is typed.
TEST_F(WindowTest, ThePortFieldsTipSaysWhatTheNumberOpensAndWhichPortsThereAre) {
    // One more port in the system's list, as a USB adapter would add (Wine's list is its own).
    constexpr wchar_t kListed[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
    constexpr wchar_t kAdapter[] = L"\\Device\\TolvexTestVCP";
    ASSERT_EQ(
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kListed, kAdapter, REG_SZ, L"COM12", sizeof L"COM12"),
        ERROR_SUCCESS);
    COptionsDialog options;
    options.port = 5;
    options.period = 10;
    CDialogScript script;
    std::string tip;
    script.Run(
        options,
        {
            [&] {
                tip = TipUnderTheMouse(options.Handle(), ControlId::kPort);
                EXPECT_EQ(tip.substr(0, tip.find('\n')), "Port 5 opens COM5");
                EXPECT_NE(tip.find("\n\nSerial devices present:\n"), std::string::npos) << tip;
                EXPECT_NE(tip.find("\nCOM12  \\Device\\TolvexTestVCP  no port number"),
                          std::string::npos)
                    << tip;
                ::SetDlgItemTextW(options.Handle(), ControlId::kPort, L"12");
                return true;
            },
            [&] {
                const std::string now = TipUnderTheMouse(options.Handle(), ControlId::kPort);
                EXPECT_EQ(now.substr(0, now.find('\n')), "Port numbers 1 to 9 open a device");
                EXPECT_EQ(now.substr(now.find('\n')), tip.substr(tip.find('\n')));
                return true;
            },
            [&] {
                return ShownOnHover(
                    options.Handle(), ControlId::kPort,
                    tip.replace(0, tip.find('\n'), "Port numbers 1 to 9 open a device"));
            },
        });
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kListed, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key, kAdapter);
        ::RegCloseKey(key);
    }
}

// Whether a pixel of `rect` (in the dialog's client area) differs from the dialog's face, read
// back from the screen as it shows.
bool DrawnIn(HWND dialog, const RECT& rect) {
    const HDC screen = ::GetDC(dialog);
    const COLORREF face = ::GetPixel(screen, 1, 1);
    bool drawn = false;
    for (LONG y = rect.top; y < rect.bottom && !drawn; ++y) {
        for (LONG x = rect.left; x < rect.right && !drawn; ++x) {
            drawn = ::GetPixel(screen, x, y) != face;
        }
    }
    ::ReleaseDC(dialog, screen);
    return drawn;
}

// Each edge of a group box, as a band three pixels deep inside its rectangle, away from the
// corners and the caption.
std::vector<std::pair<const char*, RECT>> EdgeBands(HWND dialog, HWND box) {
    RECT r{};
    ::GetWindowRect(box, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const LONG midX = (r.left + r.right) / 2;
    const LONG midY = (r.top + r.bottom) / 2;
    return {{"top", {r.right - 12, r.top, r.right - 10, midY}},
            {"bottom", {midX, r.bottom - 3, midX + 2, r.bottom}},
            {"left", {r.left, midY, r.left + 3, midY + 2}},
            {"right", {r.right - 3, midY, r.right, midY + 2}}};
}

// The two reading boxes touch, and overlap by a pixel at 1.5 pixels a dialog unit (Wine's font
// here): the lower one, painting after the upper one, wiped the upper one's bottom edge. It did
// so once the dialog was subclassed, as a tip over the dialog's own area subclasses it (the
// window had one); the order the system paints siblings in is its own affair.
TEST_F(WindowTest, TheReadingBoxesShowAllFourEdges) {
    CMeterPort port;
    CMeterDialog dialog(port);
    CDialogScript script;
    std::string missing;
    script.Run(dialog,
               {[&] { return dialog.ControlText(ControlId::kCurrentDisplay) == "---"; },
                [&] {
                    // A tip over an empty spot of the dialog, which subclasses it;
                    // then everything painted again, the boxes in their order.
                    TTTOOLINFOW tool{};
                    tool.cbSize = sizeof tool;
                    tool.uFlags = TTF_SUBCLASS;
                    tool.hwnd = dialog.Handle();
                    tool.uId = 77;
                    tool.lpszText = const_cast<wchar_t*>(L"x");
                    ::SendMessageW(TooltipsOf(dialog.Handle()), TTM_ADDTOOLW, 0,
                                   reinterpret_cast<LPARAM>(&tool));
                    ::RedrawWindow(dialog.Handle(), nullptr, nullptr,
                                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                    return true;
                },
                // Painting comes before the next timer tick.
                [&] {
                    missing.clear();
                    const HWND window = dialog.Handle();
                    for (const wchar_t* caption : {L"Voltage", L"Current", L"Specification"}) {
                        const HWND box = ::FindWindowExW(window, nullptr, L"Button", caption);
                        for (const auto& [edge, band] : EdgeBands(window, box)) {
                            if (!DrawnIn(window, band)) {
                                missing += Utf8FromWide(caption) + " " + edge + "; ";
                            }
                        }
                    }
                    return true;
                }});
    EXPECT_EQ(missing, "");
}

}  // namespace
