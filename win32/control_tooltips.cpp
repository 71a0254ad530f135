// SPDX-License-Identifier: MIT
#include "win32/control_tooltips.h"

#include <commctrl.h>

#include <cwchar>

#include "winapi/wide_text.h"

namespace {

// Wide enough for a reason in one or two lines; also what makes line breaks in a tip count.
constexpr LPARAM kMaxTipWidth = 400;

TTTOOLINFOW ToolOf(HWND dialog, HWND control) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    return tool;
}

// A static control lets the mouse through to the dialog unless it notifies: it has to take the
// mouse for its tip to show.
void LetTakeTheMouse(HWND control) {
    wchar_t windowClass[16] = {};
    ::GetClassNameW(control, windowClass, static_cast<int>(std::size(windowClass)));
    if (::_wcsicmp(windowClass, L"Static") == 0) {
        const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
        ::SetWindowLongPtrW(control, GWL_STYLE, style | SS_NOTIFY);
    }
}

}  // namespace

void CControlTooltips::Attach(HWND dialog) {
    dialog_ = dialog;
    // Always: the window has no window manager's focus to wait for under some desktops.
    tooltips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  dialog, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(tooltips_, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
}

bool CControlTooltips::HasTool(HWND control) const {
    TTTOOLINFOW tool = ToolOf(dialog_, control);
    return ::SendMessageW(tooltips_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
}

void CControlTooltips::AddTool(HWND control) {
    LetTakeTheMouse(control);
    TTTOOLINFOW tool = ToolOf(dialog_, control);
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CControlTooltips::SetText(int id, const std::string& text) {
    const HWND control = ::GetDlgItem(dialog_, id);
    if (tooltips_ == nullptr || control == nullptr) {
        return;
    }
    if (!HasTool(control)) {
        AddTool(control);
    }
    // The tooltip keeps a copy of the text.
    std::wstring wide = WideFromUtf8(text);
    TTTOOLINFOW tool = ToolOf(dialog_, control);
    tool.lpszText = wide.data();
    ::SendMessageW(tooltips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}
