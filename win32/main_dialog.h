// SPDX-License-Identifier: MIT
#pragma once
// The main window on the Windows dialog manager: the Windows view of the meter session. Built from
// dialog template 102; its two timers and its buttons drive the session, and it shows what the
// session reports.

#include <string>

#include "session/meter_session.h"
#include "win32/control_tooltips.h"
#include "win32/dialog_window.h"

inline constexpr UINT kPollPeriodMs = 100;
inline constexpr UINT kStatusPeriodMs = 1200;

class CMeterDialog : public CDialogWindow, private IMeterSessionObserver {
  public:
    // `port` is the program's one serial link; it outlives the dialog.
    explicit CMeterDialog(CMeterPort& port);
    ~CMeterDialog() override;

    // The start-up sequence; false when a timer could not be made.
    bool OnInitDialog();

    void OnOptions();
    void OnAbout();
    // The About entry, or the window's own commands; true when the command was the About entry.
    bool OnSysCommand(WPARAM command);
    // Draws the icon when the window is minimised; false when the default painting is wanted.
    bool OnPaint();

  protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

  private:
    // The shutdown steps: timers, display font, record file.
    void DestroyWindow();
    void AppendAboutEntry();
    void SetIcons();
    void CreateDisplayFont();
    void OnCommand(int id);

    // IMeterSessionObserver
    void SetControlText(int id, const std::string& text) override;
    void EnableControl(int id, bool enabled) override;
    void MakeDefaultButton(int id) override;
    void RedrawNow(int id) override;
    void ShowPortState(PortState state, const std::string& notReadyReason) override;
    void ShowRecordFailure(const std::string& failure) override;
    void ShowWarning(const std::string& text) override;
    void FrameProcessed(const Frame& frame, const MeterReading& reading) override;

    CMeterSession session_;
    HFONT displayFont = nullptr;
    UINT_PTR pollTimer = 0;
    UINT_PTR statusTimer = 0;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    // Why the port is not ready, on its label; why the last Start failed, on Start record.
    CControlTooltips tooltips_;
};
