// SPDX-License-Identifier: MIT
#pragma once
// The meter's limits on the Windows dialog manager, from dialog template 103: a row of fields
// for each channel and side. The rows are read by the presenter's rules (presenter/limit_form.h),
// as the Qt window's Limits dialog reads them; OK takes them only when all of them hold together,
// and otherwise says why in the dialog and stays open, nothing of them taken.

#include <string>
#include <vector>

#include "alarms/limit.h"
#include "win32/dialog_window.h"

class CLimitsDialog : public CDialogWindow {
  public:
    explicit CLimitsDialog(std::vector<LimitSetting> limits);

    // The limits as OK took them.
    const std::vector<LimitSetting>& Limits() const { return limits_; }
    // Why the last OK was refused; empty when it was not.
    const std::string& Message() const { return message_; }

  protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

  private:
    void OnInitDialog();
    void OnOk();
    // A row's command field is there to type in only while its box is ticked.
    void OnRunCommand(int row);
    // WM_CTLCOLORSTATIC: the refusal in red.
    bool MessageColour(HDC dc, HWND control, INT_PTR& result) const;
    void Refuse(const std::string& why, int row);

    std::vector<LimitSetting> limits_;
    std::string message_;
};
