// SPDX-License-Identifier: MIT
#include "win32/main_dialog.h"

#include "presenter/limit_profile.h"
#include "resources/control_ids.h"
#include "win32/limits_dialog.h"
#include "win32/options_dialog.h"
#include "winapi/wide_text.h"

namespace {

// Posted when a notice waits to be shown.
constexpr UINT kNoticeMessage = WM_APP + 1;

// 30 points, in tenths of a point.
constexpr int kDisplayFontTenths = 300;

// Loaded without LR_SHARED, so each handle belongs to the caller, and the destructor has to
// destroy it. The size comes from the system metrics, which lets one resource serve as both the
// large and the small icon.
HICON LoadAppIcon(int systemMetricX, int systemMetricY) {
    return static_cast<HICON>(::LoadImageW(
        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ResourceId::kAppIcon), IMAGE_ICON,
        ::GetSystemMetrics(systemMetricX), ::GetSystemMetrics(systemMetricY), 0));
}

}  // namespace

CMeterDialog::CMeterDialog(IByteSource& port)
    : CDialogWindow(MainDialogTemplate()),
      presenter_(*this, profile_, port),
      limitsProfile_(kLimitsSection),
      limits_(presenter_, *this, [this](const std::string& failure) { Tell(failure); }),
      icon(LoadAppIcon(SM_CXICON, SM_CYICON)),
      smallIcon(LoadAppIcon(SM_CXSMICON, SM_CYSMICON)) {
    const LoadedLimits loaded = LoadLimits(limitsProfile_);
    for (const std::string& why : loaded.refused) {
        Tell("Limits in the profile: " + why);
    }
    limits_.SetLimits(loaded.limits);
}

CMeterDialog::~CMeterDialog() {
    // Done already at WM_DESTROY, unless the window was never made.
    presenter_.DestroyWindow();
    for (const HICON each : {icon, smallIcon}) {
        if (each != nullptr) {
            ::DestroyIcon(each);
        }
    }
}

bool CMeterDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_INITDIALOG:
            // True lets the dialog manager put the focus on the first tab stop: Exit.
            result = OnInitDialog() ? TRUE : FALSE;
            return true;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0u) == SysCommand::kLimits) {
                OnLimits();
                return true;
            }
            if ((wParam & 0xFFF0u) == SysCommand::kAcknowledgeAlarms) {
                limits_.AcknowledgeAlarms();
                return true;
            }
            // Move, minimise, close: the dialog manager's.
            return presenter_.OnSysCommand(static_cast<unsigned>(wParam));
        case kNoticeMessage:
            ShowNextNotice();
            return true;
        case WM_PAINT:
            return OnPaint();
        case WM_QUERYDRAGICON:
            result = reinterpret_cast<INT_PTR>(icon);
            return true;
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) {
                return false;
            }
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                // Exit or Enter on it; Escape or the close box.
                ::EndDialog(Handle(), LOWORD(wParam));
                return true;
            }
            return presenter_.OnButton(LOWORD(wParam));
        case WM_TIMER:
            presenter_.OnTimer(static_cast<int>(wParam));
            return false;  // and the dialog manager's own handling
        case WM_CTLCOLORSTATIC:
            return AlarmColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                               result);
        case WM_DESTROY:
            presenter_.DestroyWindow();
            return false;
        default:
            return false;
    }
}

bool CMeterDialog::AlarmColour(HDC dc, HWND control, INT_PTR& result) const {
    const int id = ::GetDlgCtrlID(control);
    if (!alarmStanding_ || (id != ControlId::kVoltageDisplay && id != ControlId::kCurrentDisplay)) {
        return false;
    }
    ::SetTextColor(dc, RGB(0xC0, 0x00, 0x00));
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    result = reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
    return true;
}

void CMeterDialog::ShowAlarmColour(bool standing) {
    alarmStanding_ = standing;
    for (const int id : {ControlId::kVoltageDisplay, ControlId::kCurrentDisplay}) {
        ::InvalidateRect(Control(id), nullptr, TRUE);
    }
}

bool CMeterDialog::OnInitDialog() {
    tooltips_.Attach(Handle());
    // The program's own entry above the About group, which start-up appends.
    if (const HMENU menu = ::GetSystemMenu(Handle(), FALSE)) {
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(menu, MF_STRING, SysCommand::kLimits, L"&Limits...");
        // An alarm that has cleared stays latched until acknowledged, as in the Qt window's
        // trend window, which this window does not have.
        ::AppendMenuW(menu, MF_STRING, SysCommand::kAcknowledgeAlarms, L"Ac&knowledge alarms");
    }
    // One message a notice, as Tell posts them once the window is there.
    for (std::size_t each = 0; each < notices_.size(); ++each) {
        ::PostMessageW(Handle(), kNoticeMessage, 0, 0);
    }
    return presenter_.OnInitDialog();
}

void CMeterDialog::OnLimits() {
    CLimitsDialog dialog(limits_.Limits());
    if (dialog.DoModal(Handle()) != IDOK) {
        return;
    }
    // The dialog took them only once they held together, so they are applied whole.
    if (const std::string why = limits_.SetLimits(dialog.Limits()); !why.empty()) {
        Tell(why);
        return;
    }
    SaveLimits(limitsProfile_, limits_.Limits());
}

void CMeterDialog::Tell(const std::string& text) {
    notices_.push_back(text);
    if (Handle() != nullptr) {
        ::PostMessageW(Handle(), kNoticeMessage, 0, 0);
    }
}

void CMeterDialog::ShowNextNotice() {
    if (notices_.empty()) {
        return;
    }
    const std::string text = std::move(notices_.front());
    notices_.pop_front();
    ShowBox(text, MainDialogTemplate().caption, BoxOwner::kWindow);
}

bool CMeterDialog::OnPaint() {
    if (!::IsIconic(Handle())) {
        return false;
    }
    // BeginPaint also marks the window as painted. Without it, returning true would leave the area
    // invalid and WM_PAINT would keep coming.
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(Handle(), &paint);
    ::SendMessageW(Handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    ::GetClientRect(Handle(), &client);
    // The added 1 rounds an odd remainder up: a client width of 37 with a 32 pixel icon gives (37
    // - 32 + 1) / 2 = 3, and a width of 36 gives 2.
    const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, icon);
    ::EndPaint(Handle(), &paint);
    return true;
}

void CMeterDialog::SetText(int id, const std::string& text) {
    const std::wstring shown = WideFromUtf8(text);
    wchar_t now[256] = {};
    ::GetDlgItemTextW(Handle(), id, now, static_cast<int>(std::size(now)));
    // Setting the same text again would repaint the control for nothing.
    if (shown != now) {
        ::SetDlgItemTextW(Handle(), id, shown.c_str());
    }
}

void CMeterDialog::Enable(int id, bool enabled) {
    ::EnableWindow(Control(id), enabled ? TRUE : FALSE);
}

void CMeterDialog::MakeDefault(int id) {
    ::SetFocus(Control(id));
    ::SendMessageW(Handle(), DM_SETDEFID, static_cast<WPARAM>(id), 0);
}

// RDW_UPDATENOW paints the control before the call returns, instead of when the message loop next
// gets to it.
void CMeterDialog::RedrawNow(int id) {
    ::RedrawWindow(Control(id), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CMeterDialog::SetTooltip(int id, const std::string& text) {
    tooltips_.SetText(id, text);
}

void CMeterDialog::ShowBox(const std::string& text, const std::string& caption, BoxOwner owner) {
    ::MessageBoxW(owner == BoxOwner::kWindow ? Handle() : nullptr, WideFromUtf8(text).c_str(),
                  WideFromUtf8(caption).c_str(), MB_OK);
}

bool CMeterDialog::StartTimer(int id, int periodMs) {
    return ::SetTimer(Handle(), static_cast<UINT_PTR>(id), static_cast<UINT>(periodMs), nullptr) !=
           0;
}

void CMeterDialog::StopTimer(int id) {
    ::KillTimer(Handle(), static_cast<UINT_PTR>(id));
}

void CMeterDialog::AppendAboutEntry(const std::string& text) {
    const HMENU menu = ::GetSystemMenu(Handle(), FALSE);
    if (menu == nullptr) {
        return;
    }
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, SysCommand::kAbout, WideFromUtf8(text).c_str());
}

void CMeterDialog::SetIcons() {
    ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

void CMeterDialog::CreateDisplayFont() {
    const HDC screen = ::GetDC(nullptr);
    // A point is 1/72 inch, so tenths of a point are divided by 720: at 96 dpi, 300 * 96 / 720
    // gives 40, at 144 dpi 60. The minus sign asks for that character height rather than the
    // height of the whole cell.
    const int height = -::MulDiv(kDisplayFontTenths, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
    ::ReleaseDC(nullptr, screen);
    // WM_SETFONT does not hand over ownership: the font must last as long as the two displays use
    // it, and DestroyWindow deletes it.
    displayFont = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH | FF_SWISS, L"Arial");
    for (const int id : {ControlId::kCurrentDisplay, ControlId::kVoltageDisplay}) {
        ::SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(displayFont), TRUE);
    }
}

void CMeterDialog::DestroyDisplayFont() {
    if (displayFont != nullptr) {
        ::DeleteObject(displayFont);
        displayFont = nullptr;
    }
}

bool CMeterDialog::RunOptions(OptionsValues& values) {
    COptionsDialog options;
    options.fileName = values.fileName;
    options.port = values.port;
    options.period = values.period;
    options.separatorIndex = values.separatorIndex;
    if (options.DoModal(Handle()) != IDOK) {
        return false;
    }
    values = {options.fileName, options.period, options.port, options.separatorIndex};
    return true;
}
