// SPDX-License-Identifier: MIT
#pragma once
// Dialog templates described as data (resources/dialog_template.h) turned into the in-memory
// DLGTEMPLATEEX that the Windows dialog manager builds the dialog from, so the Qt window and the
// Windows one are laid out from one source.

#include <vector>

#include "resources/dialog_template.h"

// The template's words, DWORD-aligned where the format asks for it; hand data() to
// DialogBoxIndirectParamW.
std::vector<unsigned short> BuildDialogTemplate(const DialogTemplate& dialog);
