// SPDX-License-Identifier: MIT
#pragma once
// Dialogs described as data: each control's kind, number, text and rectangle in dialog units.

#include <span>

enum class ControlKind {
    kPushButton,
    kDefaultPushButton,
    kGroupBox,
    kText,
    kCentredText,
    kEdit,  // scrolls horizontally
    kIcon,
    kRadioButton,  // automatic
    kCheckBox,     // automatic
    kDropList,     // a list to choose from, no typing; the height is that of the list dropped
};

namespace ControlFlag {
constexpr unsigned kNone = 0;
constexpr unsigned kDisabled = 1u << 0;
constexpr unsigned kGroupStart = 1u << 1;
constexpr unsigned kTabStop = 1u << 2;
}  // namespace ControlFlag

struct ControlTemplate {
    ControlKind kind;
    int id;
    const char* text;  // for kIcon: unused, the control shows icon `iconId`
    int x, y, width, height;
    unsigned flags = ControlFlag::kNone;
    int iconId = 0;
};

struct DialogTemplate {
    int id;
    const char* caption;
    const char* fontFace;
    int pointSize;
    int width, height;
    bool minimiseBox;
    bool ownTaskbarEntry;
    std::span<const ControlTemplate> controls;
};

const DialogTemplate& MainDialogTemplate();
const DialogTemplate& OptionsDialogTemplate();
const DialogTemplate& LimitsDialogTemplate();
