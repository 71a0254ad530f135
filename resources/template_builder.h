// SPDX-License-Identifier: MIT
#pragma once
// Turns a dialog template into widgets, sized in dialog units from the dialog font's metrics.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <map>

#include "resources/dialog_template.h"

class QDialog;
class QWidget;

// The one place that maps a control identifier to its widget.
class CDialogControls {
  public:
    void Add(int id, QWidget* widget);
    QWidget* Control(int id) const;
    template <class T>
    T* As(int id) const {
        return qobject_cast<T*>(Control(id));
    }
    QString Text(int id) const;
    void SetText(int id, const QString& text);

  private:
    std::map<int, QWidget*> byId_;
};

// Pixels per 4 horizontal and per 8 vertical dialog units.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

DialogBaseUnits BaseUnitsFor(const QFont& font);
QRect ToPixels(const DialogBaseUnits& units, int x, int y, int width, int height);

// The named face when installed, otherwise the sans-serif face that font matching picks.
QFont TemplateFont(const char* face, qreal pointSize);

// The program's name as its main window's caption shows it, for the message boxes' captions.
// (Not Qt's application display name: the X11 and Wayland plugins would append that to the
// caption of every other window, "TolvexUSB options" among them.)
QString ProgramCaption();

// The template's font, at the size of the desktop's general font (the application font) when
// that is larger: dialog units follow the font, so the whole layout grows in proportion.
QFont DialogFont(const DialogTemplate& tmpl);
// How many times the template's own size `dialogFont` is: 1 at the template's size.
qreal FontScale(const QFont& dialogFont, const DialogTemplate& tmpl);

// The room a control needs in its current style and font.
QSize NeededSize(const QWidget& control);

// Builds every control of `tmpl` as a child of `dialog`, in template order, and fixes its size.
// A control the style needs more room for than the template gives grows, and the dialog with it.
void BuildDialog(QDialog& dialog, const DialogTemplate& tmpl, CDialogControls& controls);
