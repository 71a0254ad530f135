// SPDX-License-Identifier: MIT
#pragma once
// What the main window's presenter asks of a window: the Qt dialog and the Windows one each do
// these few things in their own toolkit's words, and route their events to the presenter. Every
// text is UTF-8 (view_text.h).

#include <string>

#include "presenter/options_values.h"

enum class BoxOwner {
    kWindow,  // owned by the main window
    kNone,    // no owner, as the port's warnings
};

class IMainView {
  public:
    virtual ~IMainView() = default;

    // Control `id` of the main window.
    virtual void SetText(int id, const std::string& text) = 0;
    virtual void Enable(int id, bool enabled) = 0;
    // Gives button `id` the focus and makes it the default button.
    virtual void MakeDefault(int id) = 0;
    // Redraws control `id` at once rather than at the next paint.
    virtual void RedrawNow(int id) = 0;
    // An empty text leaves the control without a tooltip.
    virtual void SetTooltip(int id, const std::string& text) = 0;
    // A modal box with one OK button; the timers go on while it is shown.
    virtual void ShowBox(const std::string& text, const std::string& caption, BoxOwner owner) = 0;

    // Window timer `id` every `periodMs`; false when it could not be made.
    virtual bool StartTimer(int id, int periodMs) = 0;
    virtual void StopTimer(int id) = 0;

    // The start-up steps that are the window's own: a separator and the About entry at the foot
    // of the window menu, when the window has one; the icons; the display font on the current
    // display and then the voltage display, each redrawn.
    virtual void AppendAboutEntry(const std::string& text) = 0;
    virtual void SetIcons() = 0;
    virtual void CreateDisplayFont() = 0;
    virtual void DestroyDisplayFont() = 0;

    // Runs the Options dialog modally on `values`; true when it ended with OK, `values` then
    // holding what it was left with.
    virtual bool RunOptions(OptionsValues& values) = 0;
};
