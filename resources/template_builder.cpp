// SPDX-License-Identifier: MIT
#include "resources/template_builder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "resources/control_fit.h"
#include "resources/control_ids.h"
#include "resources/resource_data.h"

// Builds live Qt widgets from a dialog template and lets callers reach them by control number.
// BuildDialog settles the font first, because both the pixel size of a dialog unit and the room
// each control asks for depend on it. It then creates and measures the controls in template order,
// and FitControls decides the final rectangles before any geometry is set. The lookup table only
// borrows its pointers: the dialog owns the widgets, so the table is of no use once they are
// destroyed.
void CDialogControls::Add(int id, QWidget* widget) {
    byId_[id] = widget;
}

// A number that was never added gives null. Text, SetText and As pass that straight to
// qobject_cast, which keeps null as null, so an unknown number yields empty text or no effect.
QWidget* CDialogControls::Control(int id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

QString CDialogControls::Text(int id) const {
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    // QAbstractButton covers push buttons and radio buttons alike. A group box is neither label,
    // button nor edit field, so its title is not reachable here.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return edit->text();
    }
    return {};
}

void CDialogControls::SetText(int id, const QString& text) {
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    }
}

DialogBaseUnits BaseUnitsFor(const QFont& font) {
    // Average width over the 52 letters, rounded to the nearest pixel.
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average width, so adding 1 before halving rounds it. A total
    // of 390 pixels gives 15, then 16 / 2 = 8, where the exact average is 7.5.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

namespace {

// value * numerator / denominator, rounded to the nearest integer.
int ScaleRounded(int value, int numerator, int denominator) {
    // The product is formed in 64 bits so that it cannot overflow before the division brings it
    // back into range.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    // Integer division cuts towards zero, so half the denominator is added to a positive product
    // and subtracted from a negative one. 50 / 4 becomes 52 / 4 = 13 and -50 / 4 becomes -52 / 4 =
    // -13.
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

QWidget* CreateControl(const ControlTemplate& c, QDialog& parent) {
    const QString text = QString::fromLatin1(c.text);
    switch (c.kind) {
        case ControlKind::kPushButton:
        case ControlKind::kDefaultPushButton: {
            auto* button = new QPushButton(text, &parent);
            button->setDefault(c.kind == ControlKind::kDefaultPushButton);
            return button;
        }
        case ControlKind::kGroupBox:
            return new QGroupBox(text, &parent);
        case ControlKind::kText:
        case ControlKind::kCentredText: {
            auto* label = new QLabel(text, &parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(
                (c.kind == ControlKind::kCentredText ? Qt::AlignHCenter : Qt::AlignLeft) |
                Qt::AlignTop);
            return label;
        }
        case ControlKind::kEdit:
            return new QLineEdit(text, &parent);
        case ControlKind::kIcon: {
            auto* label = new QLabel(&parent);
            // An icon control shows the icon at its own size, whatever the rectangle says.
            label->setPixmap(LoadResourceIcon(c.iconId).pixmap(32, 32));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::kRadioButton:
            return new QRadioButton(text, &parent);
        case ControlKind::kCheckBox:
            return new QCheckBox(text, &parent);
        case ControlKind::kDropList:
            return new QComboBox(&parent);
    }
    return nullptr;
}

}  // namespace

// Each of the four values is rounded on its own. With base units of 7 and 15, a control 50 wide
// and 14 high becomes 88 by 26 pixels (87.5 and 26.25 before rounding).
QRect ToPixels(const DialogBaseUnits& units, int x, int y, int width, int height) {
    return {ScaleRounded(x, units.x, 4), ScaleRounded(y, units.y, 8),
            ScaleRounded(width, units.x, 4), ScaleRounded(height, units.y, 8)};
}

QFont TemplateFont(const char* face, qreal pointSize) {
    QFont font(QString::fromLatin1(face));
    font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QString ProgramCaption() {
    return QString::fromLatin1(MainDialogTemplate().caption);
}

// The larger size wins: a template of 8 points on a 10 point desktop gives 10, and on a 7 point
// desktop stays at 8.
QFont DialogFont(const DialogTemplate& tmpl) {
    const QFont general = QApplication::font();
    // A desktop font given in pixels has no point size of its own; QFontInfo works it out.
    const qreal desktop =
        general.pointSizeF() > 0 ? general.pointSizeF() : QFontInfo(general).pointSizeF();
    return TemplateFont(tmpl.fontFace, std::max<qreal>(tmpl.pointSize, desktop));
}

// The font must be sized in points, as TemplateFont does; Qt reports -1 as the point size of a
// font set in pixels. A 12 point font for an 8 point template gives 1.5.
qreal FontScale(const QFont& dialogFont, const DialogTemplate& tmpl) {
    return dialogFont.pointSizeF() / tmpl.pointSize;
}

QSize NeededSize(const QWidget& control) {
    // Takes the larger of the two hints in width and height separately.
    QSize need = control.sizeHint().expandedTo(control.minimumSizeHint());
    // An edit field's size hint asks for the width of seventeen characters, a preference; it
    // cannot do with less than its minimum.
    if (qobject_cast<const QLineEdit*>(&control) != nullptr) {
        need.setWidth(control.minimumSizeHint().width());
    }
    return need;
}

void BuildDialog(QDialog& dialog, const DialogTemplate& tmpl, CDialogControls& controls) {
    const QFont font = DialogFont(tmpl);
    // Set before any child exists, so that the controls inherit this font and their size hints are
    // measured in it.
    dialog.setFont(font);
    dialog.setWindowTitle(QString::fromLatin1(tmpl.caption));

    // CustomizeWindowHint switches off the default title bar decorations, so each one wanted has
    // to be named, the minimise button included.
    Qt::WindowFlags flags = (tmpl.ownTaskbarEntry ? Qt::Window : Qt::Dialog) |
                            Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (tmpl.minimiseBox) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    // Changing the flags hides a window that is already visible, so the dialog should be built
    // before it is shown.
    dialog.setWindowFlags(flags);

    const DialogBaseUnits units = BaseUnitsFor(font);
    QButtonGroup* group = nullptr;
    std::vector<QWidget*> tabStops;
    std::vector<QWidget*> groupBoxes;
    std::vector<QWidget*> built;
    std::vector<FittedControl> places;
    for (const ControlTemplate& c : tmpl.controls) {
        QWidget* widget = CreateControl(c, dialog);
        built.push_back(widget);
        widget->setEnabled((c.flags & ControlFlag::kDisabled) == 0);
        if (c.flags & ControlFlag::kTabStop) {
            widget->setFocusPolicy(Qt::StrongFocus);
            tabStops.push_back(widget);
        } else if (widget->focusPolicy() != Qt::NoFocus) {
            // Reachable by mouse, but not by Tab.
            widget->setFocusPolicy(Qt::ClickFocus);
        }
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            // A new group begins at the first radio button and at each later one flagged as a
            // group start. Radio buttons A, B and C with the flag on C form the groups A, B and C
            // alone.
            if (group == nullptr || (c.flags & ControlFlag::kGroupStart)) {
                group = new QButtonGroup(&dialog);
            }
            // Leaves exclusion to the button group. Automatic exclusion would work across radio
            // buttons with the same parent, and here that is the whole dialog.
            radio->setAutoExclusive(false);
            group->addButton(radio, c.id);
        }
        if (qobject_cast<QGroupBox*>(widget) != nullptr) {
            groupBoxes.push_back(widget);
        }
        // The table holds one widget per number, so controls sharing the static number would
        // replace each other; they are left out and cannot be looked up.
        if (c.id != ControlId::kStatic) {
            controls.Add(c.id, widget);
        }
        // Measured once the control has its text, font and flags.
        places.push_back({ToPixels(units, c.x, c.y, c.width, c.height), NeededSize(*widget),
                          c.kind == ControlKind::kGroupBox});
    }
    const QSize client = FitControls(places, ToPixels(units, 0, 0, tmpl.width, tmpl.height).size());
    // Built and places were filled in step, so one index means the same control in both.
    for (std::size_t i = 0; i < built.size(); ++i) {
        built[i]->setGeometry(places[i].rect);
    }
    // Frames are drawn behind the controls they surround, whatever their template position.
    for (QWidget* box : groupBoxes) {
        box->lower();
    }
    // Links neighbours pairwise, so Tab follows template order: stops A, B and C give A to B, then
    // B to C. With fewer than two stops nothing is linked.
    for (std::size_t i = 1; i < tabStops.size(); ++i) {
        QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);
    }
    dialog.setFixedSize(client);
}
