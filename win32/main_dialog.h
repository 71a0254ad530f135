// SPDX-License-Identifier: MIT
#pragma once
// The main window on the Windows dialog manager: the Windows view of the main-window presenter.
// Built from dialog template 102; it routes its messages to the presenter and does what the
// presenter asks in Win32 words.

#include <deque>
#include <string>

#include "presenter/limit_presenter.h"
#include "presenter/main_presenter.h"
#include "settings/registry_profile.h"
#include "win32/control_tooltips.h"
#include "win32/dialog_window.h"

class CMeterDialog : public CDialogWindow, private IMainView {
  public:
    // `port` is the program's one serial link; it outlives the dialog.
    explicit CMeterDialog(IByteSource& port);
    ~CMeterDialog() override;

    // The tooltips, then the presenter's start-up sequence; false when a timer could not be
    // made.
    bool OnInitDialog();
    // Draws the icon when the window is minimised; false when the default painting is wanted.
    bool OnPaint();
    // The Limits dialog from the window menu; on OK its limits are watched from now on and kept
    // in the profile's section beside the settings.
    void OnLimits();

    CLimitPresenter& LimitsPresenter() { return limits_; }

  protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

  private:
    // IMainView
    void SetText(int id, const std::string& text) override;
    void Enable(int id, bool enabled) override;
    void MakeDefault(int id) override;
    void RedrawNow(int id) override;
    void SetTooltip(int id, const std::string& text) override;
    void ShowBox(const std::string& text, const std::string& caption, BoxOwner owner) override;
    bool StartTimer(int id, int periodMs) override;
    void StopTimer(int id) override;
    void AppendAboutEntry(const std::string& text) override;
    void SetIcons() override;
    void CreateDisplayFont() override;
    void DestroyDisplayFont() override;
    bool RunOptions(OptionsValues& values) override;
    void ShowAlarmColour(bool standing) override;
    // WM_CTLCOLORSTATIC: the reading texts in the alarm colour while one stands.
    bool AlarmColour(HDC dc, HWND control, INT_PTR& result) const;
    // What the limits have to tell (a command that failed, a profile entry left out) waits for
    // the message loop: a box shown from inside a reading's sinks would run the loop in them.
    void Tell(const std::string& text);
    void ShowNextNotice();

    CRegistryProfile profile_;
    CMainPresenter presenter_;
    CRegistryProfile limitsProfile_;
    CLimitPresenter limits_;
    std::deque<std::string> notices_;
    HFONT displayFont = nullptr;
    bool alarmStanding_ = false;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    // Why the port is not ready, on its label; why the last Start failed, on Start record.
    CControlTooltips tooltips_;
};
