// SPDX-License-Identifier: MIT
#include "win32/dialog_builder.h"

#include <windows.h>

#include <string>

#include "winapi/wide_text.h"

namespace {

// Class ordinals of the dialog manager's predefined controls.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kComboBoxClass = 0x0085;

struct KindStyle {
    ControlKind kind;
    WORD windowClass;
    DWORD style;
};

// What the resource compiler gives PUSHBUTTON, DEFPUSHBUTTON, GROUPBOX, LTEXT, CTEXT, EDITTEXT,
// ICON, AUTORADIOBUTTON, AUTOCHECKBOX and a drop-down list COMBOBOX, less the tab stops and groups
// the templates state themselves. A group box also keeps off its siblings above it: boxes that
// touch in dialog units overlap by a pixel where the y and the height round up apart (at 1.5 pixels
// a unit), and the lower box, painting the band above its frame, would wipe the upper box's bottom
// edge.
constexpr KindStyle kKindStyles[] = {
    {ControlKind::kPushButton, kButtonClass, BS_PUSHBUTTON},
    {ControlKind::kDefaultPushButton, kButtonClass, BS_DEFPUSHBUTTON},
    {ControlKind::kGroupBox, kButtonClass, BS_GROUPBOX | WS_CLIPSIBLINGS},
    {ControlKind::kText, kStaticClass, SS_LEFT | WS_GROUP},
    {ControlKind::kCentredText, kStaticClass, SS_CENTER | WS_GROUP},
    {ControlKind::kEdit, kEditClass, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER},
    {ControlKind::kIcon, kStaticClass, SS_ICON},
    {ControlKind::kRadioButton, kButtonClass, BS_AUTORADIOBUTTON},
    {ControlKind::kCheckBox, kButtonClass, BS_AUTOCHECKBOX},
    {ControlKind::kDropList, kComboBoxClass, CBS_DROPDOWNLIST | WS_VSCROLL},
};

// Linear search over the table. A kind without a row falls back to the first row, a plain push
// button, so every new ControlKind needs a row of its own here.
const KindStyle& StyleOf(ControlKind kind) {
    for (const KindStyle& k : kKindStyles) {
        if (k.kind == kind) {
            return k;
        }
    }
    return kKindStyles[0];
}

// These bits are ORed onto the kind's own style, so a flag can add a style but not take one away:
// kText keeps its WS_GROUP even without kGroupStart.
DWORD FlagStyle(unsigned flags) {
    DWORD style = 0;
    if ((flags & ControlFlag::kDisabled) != 0) {
        style |= WS_DISABLED;
    }
    if ((flags & ControlFlag::kGroupStart) != 0) {
        style |= WS_GROUP;
    }
    if ((flags & ControlFlag::kTabStop) != 0) {
        style |= WS_TABSTOP;
    }
    return style;
}

// Collects the template in 16-bit units, the smallest field the format has here. A position is
// therefore DWORD-aligned exactly when the number of words before it is even.
class CTemplateWriter {
  public:
    void Word(WORD value) { words_.push_back(value); }
    // Low word first, as a little-endian DWORD lies in memory: 0x00C80080 is stored as 0x0080,
    // then 0x00C8.
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    // Goes through short so that a negative coordinate keeps its two's complement bits: -1 becomes
    // 0xFFFF.
    void Short(int value) { Word(static_cast<WORD>(static_cast<short>(value))); }
    // A null text is written like an empty one, as the terminator alone, because the format wants
    // the field present either way.
    void Text(const char* text) {
        for (const wchar_t c : WideFromUtf8(text != nullptr ? text : "")) {
            Word(static_cast<WORD>(c));
        }
        Word(0);
    }
    // 0xFFFF in the place of a string's first character tells the dialog manager that a number
    // follows instead of text.
    void Ordinal(WORD value) {
        Word(0xFFFF);
        Word(value);
    }
    // At most one zero word is needed: 37 words become 38, while 38 stay as they are.
    void AlignToDword() {
        if (words_.size() % 2 != 0) {
            Word(0);
        }
    }
    // Hands the buffer over without a copy, so this is the last call on a writer.
    std::vector<unsigned short> Take() { return std::move(words_); }

  private:
    std::vector<unsigned short> words_;
};

// No WS_VISIBLE: the dialog box call shows every modal dialog itself once it is initialised.
DWORD DialogStyle(const DialogTemplate& dialog) {
    // DS_SETFONT promises the size, weight, italic, charset and face fields that
    // BuildDialogTemplate writes after the caption; style and fields must be changed together, or
    // the reader loses its place.
    const DWORD style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    return dialog.minimiseBox ? style | WS_MINIMIZEBOX : style;
}

}  // namespace

std::vector<unsigned short> BuildDialogTemplate(const DialogTemplate& dialog) {
    CTemplateWriter out;
    out.Word(1);       // dlgVer
    out.Word(0xFFFF);  // signature: the extended form
    out.Dword(0);      // helpID
    out.Dword(dialog.ownTaskbarEntry ? WS_EX_APPWINDOW : 0);
    out.Dword(DialogStyle(dialog));
    // Must equal the number of items the loop below writes; both come from the same list.
    out.Word(static_cast<WORD>(dialog.controls.size()));
    out.Short(0);
    out.Short(0);
    out.Short(dialog.width);
    out.Short(dialog.height);
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(dialog.caption);
    out.Word(static_cast<WORD>(dialog.pointSize));
    out.Word(FW_NORMAL);
    out.Word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, charset
    out.Text(dialog.fontFace);

    for (const ControlTemplate& control : dialog.controls) {
        const KindStyle& kind = StyleOf(control.kind);
        // Every item has to start on a DWORD boundary, and the texts before it can end on an odd
        // word. Padding here, ahead of the item, also covers the header before the first one.
        out.AlignToDword();
        out.Dword(0);  // helpID
        out.Dword(0);  // exStyle
        out.Dword(WS_CHILD | WS_VISIBLE | kind.style | FlagStyle(control.flags));
        out.Short(control.x);
        out.Short(control.y);
        out.Short(control.width);
        out.Short(control.height);
        out.Dword(static_cast<DWORD>(control.id));
        out.Ordinal(kind.windowClass);
        // An icon control names its picture by resource number in the field where the other kinds
        // carry their text.
        if (control.kind == ControlKind::kIcon) {
            out.Ordinal(static_cast<WORD>(control.iconId));
        } else {
            out.Text(control.text);
        }
        out.Word(0);  // no creation data
    }
    return out.Take();
}
