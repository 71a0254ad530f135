// SPDX-License-Identifier: MIT
#include "win32/main_dialog.h"

#include "calibration/calibration_file.h"
#include "resources/control_ids.h"
#include "resources/resource_strings.h"
#include "settings/registry_profile.h"
#include "settings/settings_store.h"
#include "win32/options_dialog.h"
#include "winapi/wide_text.h"

namespace {

constexpr UINT_PTR kPollTimerId = 1;
constexpr UINT_PTR kStatusTimerId = 2;
// 30 points, in tenths of a point.
constexpr int kDisplayFontTenths = 300;

// The session's control texts are single-byte: each byte is the character of that number.
std::wstring WideFromLatin1(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring ProgramCaption() {
    return WideFromUtf8(MainDialogTemplate().caption);
}

HICON LoadAppIcon(int systemMetricX, int systemMetricY) {
    return static_cast<HICON>(::LoadImageW(
        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ResourceId::kAppIcon), IMAGE_ICON,
        ::GetSystemMetrics(systemMetricX), ::GetSystemMetrics(systemMetricY), 0));
}

}  // namespace

CMeterDialog::CMeterDialog(CMeterPort& port)
    : CDialogWindow(MainDialogTemplate()),
      session_(port, *this),
      icon(LoadAppIcon(SM_CXICON, SM_CYICON)),
      smallIcon(LoadAppIcon(SM_CXSMICON, SM_CYSMICON)) {}

CMeterDialog::~CMeterDialog() {
    for (const HICON each : {icon, smallIcon}) {
        if (each != nullptr) {
            ::DestroyIcon(each);
        }
    }
}

bool CMeterDialog::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
    switch (message) {
        case WM_INITDIALOG:
            // True lets the dialog manager put the focus on the first tab stop: Exit.
            result = OnInitDialog() ? TRUE : FALSE;
            return true;
        case WM_SYSCOMMAND:
            return OnSysCommand(wParam);
        case WM_PAINT:
            return OnPaint();
        case WM_QUERYDRAGICON:
            result = reinterpret_cast<INT_PTR>(icon);
            return true;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                OnCommand(LOWORD(wParam));
                return true;
            }
            return false;
        case WM_TIMER:
            if (wParam == kPollTimerId) {
                session_.OnPollTick();
            } else if (wParam == kStatusTimerId) {
                session_.OnStatusTick();
            }
            return false;  // and the dialog manager's own handling
        case WM_DESTROY:
            DestroyWindow();
            return false;
        default:
            return false;
    }
}

void CMeterDialog::OnCommand(int id) {
    switch (id) {
        case IDOK:      // Exit, or Enter on it
        case IDCANCEL:  // Escape or the close box
            ::EndDialog(Handle(), id);
            break;
        case ControlId::kOptions:
            OnOptions();
            break;
        case ControlId::kStartRecord:
            session_.StartRecord();
            break;
        case ControlId::kStopRecord:
            session_.StopRecord();
            break;
        default:
            break;
    }
}

bool CMeterDialog::OnInitDialog() {
    tooltips_.Attach(Handle());
    AppendAboutEntry();
    SetIcons();
    AppSettings settings;
    CRegistryProfile profile;
    LoadSettings(settings, profile);
    session_.UseSettings(settings);
    session_.OpenPort(settings.port);

    pollTimer = ::SetTimer(Handle(), kPollTimerId, kPollPeriodMs, nullptr);
    if (pollTimer == 0) {
        ::MessageBoxW(Handle(), L"Timer error!", ProgramCaption().c_str(), MB_OK);
        return false;
    }
    statusTimer = ::SetTimer(Handle(), kStatusTimerId, kStatusPeriodMs, nullptr);
    if (statusTimer == 0) {
        ::MessageBoxW(Handle(), L"Timer error!", ProgramCaption().c_str(), MB_OK);
        return false;
    }

    session_.ResetCycles();
    CreateDisplayFont();
    CalibrationTable calibration;
    LoadCalibration(calibration);
    session_.UseCalibration(calibration);
    return true;
}

void CMeterDialog::AppendAboutEntry() {
    const HMENU menu = ::GetSystemMenu(Handle(), FALSE);
    const std::string about = ResourceString(ResourceId::kAboutString);
    if (menu == nullptr || about.empty()) {
        return;
    }
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, SysCommand::kAbout, WideFromUtf8(about).c_str());
}

void CMeterDialog::SetIcons() {
    ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

void CMeterDialog::CreateDisplayFont() {
    const HDC screen = ::GetDC(nullptr);
    const int height = -::MulDiv(kDisplayFontTenths, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
    ::ReleaseDC(nullptr, screen);
    displayFont = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH | FF_SWISS, L"Arial");
    for (const int id : {ControlId::kCurrentDisplay, ControlId::kVoltageDisplay}) {
        ::SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(displayFont), TRUE);
    }
}

bool CMeterDialog::OnSysCommand(WPARAM command) {
    if ((command & 0xFFF0u) == SysCommand::kAbout) {
        OnAbout();
        return true;
    }
    return false;  // move, minimise, close: the dialog manager's
}

bool CMeterDialog::OnPaint() {
    if (!::IsIconic(Handle())) {
        return false;
    }
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(Handle(), &paint);
    ::SendMessageW(Handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    ::GetClientRect(Handle(), &client);
    const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, icon);
    ::EndPaint(Handle(), &paint);
    return true;
}

void CMeterDialog::OnOptions() {
    const AppSettings& settings = session_.Settings();
    COptionsDialog options;
    options.fileName = settings.fileName;
    options.port = settings.port;
    options.period = settings.period;
    options.separatorIndex = settings.separator == '.' ? 0 : 1;
    const int previousPort = settings.port;

    if (options.DoModal(Handle()) != IDOK) {
        return;
    }
    AppSettings chosen;
    chosen.fileName = options.fileName;
    chosen.port = options.port;
    chosen.period = options.period;
    chosen.separator = options.separatorIndex != 0 ? ',' : '.';
    session_.UseSettings(chosen);
    CRegistryProfile profile;
    SaveSettings(chosen, profile);

    if (chosen.port != previousPort) {
        session_.OpenPort(chosen.port);
    }
}

// The Options dialog again, applied to nothing.
void CMeterDialog::OnAbout() {
    COptionsDialog about;
    about.DoModal(Handle());
}

void CMeterDialog::DestroyWindow() {
    for (UINT_PTR* timer : {&pollTimer, &statusTimer}) {
        if (*timer != 0) {
            ::KillTimer(Handle(), *timer);
            *timer = 0;
        }
    }
    if (displayFont != nullptr) {
        ::DeleteObject(displayFont);
        displayFont = nullptr;
    }
    session_.CloseRecordFile();
}

void CMeterDialog::SetControlText(int id, const std::string& text) {
    const std::wstring shown = WideFromLatin1(text);
    wchar_t now[256] = {};
    ::GetDlgItemTextW(Handle(), id, now, static_cast<int>(std::size(now)));
    // Setting the same text again would repaint the control for nothing.
    if (shown != now) {
        ::SetDlgItemTextW(Handle(), id, shown.c_str());
    }
}

void CMeterDialog::EnableControl(int id, bool enabled) {
    ::EnableWindow(Control(id), enabled ? TRUE : FALSE);
}

void CMeterDialog::MakeDefaultButton(int id) {
    ::SetFocus(Control(id));
    ::SendMessageW(Handle(), DM_SETDEFID, static_cast<WPARAM>(id), 0);
}

void CMeterDialog::RedrawNow(int id) {
    ::RedrawWindow(Control(id), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CMeterDialog::ShowPortState(PortState, const std::string& notReadyReason) {
    tooltips_.SetText(ControlId::kPortStatus, notReadyReason);
}

void CMeterDialog::ShowRecordFailure(const std::string& failure) {
    tooltips_.SetText(ControlId::kStartRecord, failure);
}

void CMeterDialog::ShowWarning(const std::string& text) {
    ::MessageBoxW(nullptr, WideFromUtf8(text).c_str(), L"Warning!", MB_OK);
}

// The Windows window has no trend window yet: the frame is shown and recorded already.
void CMeterDialog::FrameProcessed(const Frame&, const MeterReading&) {}
