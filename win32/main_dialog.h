// SPDX-License-Identifier: MIT
#pragma once
// The main window on the Windows dialog manager: the Windows view of the main-window presenter.
// Built from dialog template 102; it routes its messages to the presenter and does what the
// presenter asks in Win32 words.

#include <string>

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

    CRegistryProfile profile_;
    CMainPresenter presenter_;
    HFONT displayFont = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    // Why the port is not ready, on its label; why the last Start failed, on Start record.
    CControlTooltips tooltips_;
};
