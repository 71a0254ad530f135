// SPDX-License-Identifier: MIT
// Both dialogs under each installed style, at the template's 8-point font and at a 15-point
// desktop font (and, in a second run with QT_SCALE_FACTOR=2, at twice the scale): every control
// has the room its style asks for, and nothing the layout keeps apart overlaps.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <memory>
#include <string>
#include <vector>

#include "resources/control_fit.h"
#include "resources/dialog_template.h"
#include "resources/template_builder.h"
#include "tests/app/dialog_fixture.h"

namespace {

// The application's font and style as each test found them.
class DesktopLook {
  public:
    DesktopLook() : font_(QApplication::font()), style_(QApplication::style()->name()) {}
    ~DesktopLook() {
        QApplication::setFont(font_);
        QApplication::setStyle(style_);
    }
    DesktopLook(const DesktopLook&) = delete;
    DesktopLook& operator=(const DesktopLook&) = delete;

    static void SetFontPoints(qreal points) {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }

  private:
    QFont font_;
    QString style_;
};

std::vector<QString> InstalledStyles() {
    std::vector<QString> styles{QStringLiteral("Fusion"), QStringLiteral("Windows")};
    // Debian's adwaita-qt6; the clipped radio button was first seen there.
    if (QStyleFactory::keys().contains(QStringLiteral("Adwaita"), Qt::CaseInsensitive)) {
        styles.push_back(QStringLiteral("Adwaita"));
    }
    return styles;
}

// What the control's style asks for; an edit field's size hint is a preferred width of
// seventeen characters, so only its height counts, with the width it cannot do without.
QSize AskedFor(const QWidget& w) {
    QSize hint = w.sizeHint();
    if (qobject_cast<const QLineEdit*>(&w) != nullptr) {
        hint.setWidth(w.minimumSizeHint().width());
    }
    return hint.isValid() ? hint : w.minimumSizeHint();
}

// Where a control draws: a text only where its aligned text goes (the template lets the
// rectangles of "Current range:" and its value share a few units).
QRect Drawn(const QWidget& w) {
    if (const auto* label = qobject_cast<const QLabel*>(&w); label != nullptr) {
        return QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                   label->sizeHint().boundedTo(w.size()), w.geometry());
    }
    return w.geometry();
}

QString TextOf(const QWidget& w);

std::string Describe(const QWidget& w) {
    return QStringLiteral("%1 \"%2\"").arg(w.metaObject()->className(), TextOf(w)).toStdString();
}

void ExpectFitsAndApart(const QDialog& dialog, const std::string& where) {
    std::vector<const QWidget*> controls;
    std::vector<const QWidget*> frames;
    for (const QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        (qobject_cast<const QGroupBox*>(w) != nullptr ? frames : controls).push_back(w);
        const QSize asked = AskedFor(*w);
        EXPECT_GE(w->width(), asked.width()) << where << ": " << Describe(*w) << " too narrow";
        EXPECT_GE(w->height(), asked.height()) << where << ": " << Describe(*w) << " too low";
        EXPECT_TRUE(dialog.rect().contains(w->geometry())) << where << ": " << Describe(*w);
    }
    for (std::size_t a = 0; a < controls.size(); ++a) {
        for (std::size_t b = a + 1; b < controls.size(); ++b) {
            EXPECT_FALSE(Drawn(*controls[a]).intersects(Drawn(*controls[b])))
                << where << ": " << Describe(*controls[a]) << " and " << Describe(*controls[b]);
        }
        // A frame holds a control wholly or not at all.
        for (const QWidget* frame : frames) {
            const QRect c = controls[a]->geometry();
            EXPECT_TRUE(frame->geometry().contains(c) || !frame->geometry().intersects(c))
                << where << ": " << Describe(*controls[a]) << " half in " << Describe(*frame);
        }
    }
    for (std::size_t a = 0; a < frames.size(); ++a) {
        for (std::size_t b = a + 1; b < frames.size(); ++b) {
            EXPECT_FALSE(frames[a]->geometry().intersects(frames[b]->geometry()))
                << where << ": " << Describe(*frames[a]) << " and " << Describe(*frames[b]);
        }
    }
}

TEST(DialogFitTest, EveryControlHasItsRoomUnderEachStyleAndFont) {
    const DesktopLook restore;
    const DialogTemplate* templates[] = {&MainDialogTemplate(), &OptionsDialogTemplate()};
    for (const QString& style : InstalledStyles()) {
        ASSERT_NE(QApplication::setStyle(style), nullptr) << style.toStdString();
        for (qreal points : {8.0, 15.0}) {
            DesktopLook::SetFontPoints(points);
            for (const DialogTemplate* tmpl : templates) {
                const std::string where = QStringLiteral("%1, %2 pt, \"%3\", scale %4")
                                              .arg(style)
                                              .arg(points)
                                              .arg(QString::fromLatin1(tmpl->caption))
                                              .arg(qgetenv("QT_SCALE_FACTOR"))
                                              .toStdString();
                QDialog dialog;
                CDialogControls controls;
                BuildDialog(dialog, *tmpl, controls);
                // Built from the desktop's size, the layout in dialog units grows with it.
                EXPECT_EQ(dialog.font().pointSizeF(), points) << where;
                const QSize laidOut =
                    ToPixels(BaseUnitsFor(dialog.font()), 0, 0, tmpl->width, tmpl->height).size();
                EXPECT_GE(dialog.width(), laidOut.width()) << where;
                EXPECT_GE(dialog.height(), laidOut.height()) << where;
                ExpectFitsAndApart(dialog, where);
            }
        }
    }
}

QString TextOf(const QWidget& w) {
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
        return button->text();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(&w)) {
        return box->title();
    }
    return {};
}

// The widget built for template control `c`: by its identifier, or by its text when it has none.
const QWidget* BuiltFor(const QDialog& dialog, const CDialogControls& controls,
                        const ControlTemplate& c) {
    if (c.id != ControlId::kStatic) {
        return controls.Control(c.id);
    }
    for (const QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (TextOf(*w) == QString::fromLatin1(c.text) &&
            (c.kind == ControlKind::kIcon) ==
                (qobject_cast<const QLabel*>(w) != nullptr &&
                 !qobject_cast<const QLabel*>(w)->pixmap().isNull())) {
            return w;
        }
    }
    return nullptr;
}

// At the template's own font, a control its style already fits keeps its template rectangle.
TEST(DialogFitTest, AtTheTemplateFontFusionKeepsTheTemplateRectangles) {
    const DesktopLook restore;
    QApplication::setStyle(QStringLiteral("Fusion"));
    DesktopLook::SetFontPoints(8);
    for (const DialogTemplate* tmpl : {&MainDialogTemplate(), &OptionsDialogTemplate()}) {
        QDialog dialog;
        CDialogControls controls;
        BuildDialog(dialog, *tmpl, controls);
        const DialogBaseUnits units = BaseUnitsFor(dialog.font());
        EXPECT_EQ(dialog.size(), ToPixels(units, 0, 0, tmpl->width, tmpl->height).size())
            << tmpl->caption;
        for (const ControlTemplate& c : tmpl->controls) {
            const QWidget* w = BuiltFor(dialog, controls, c);
            ASSERT_NE(w, nullptr) << tmpl->caption << ": " << c.text;
            const QRect planned = ToPixels(units, c.x, c.y, c.width, c.height);
            if (planned.width() >= AskedFor(*w).width() &&
                planned.height() >= AskedFor(*w).height()) {
                EXPECT_EQ(w->geometry(), planned) << tmpl->caption << ": " << Describe(*w);
            }
        }
    }
}

// The readings' large font keeps its proportion to the dialog font.
TEST_F(MeterDialogTest, DisplayFontGrowsWithTheDesktopFont) {
    const DesktopLook restore;
    const struct {
        qreal desktop;
        qreal dialog;
        qreal display;
    } cases[] = {{8, 8, 30}, {6, 8, 30}, {12, 12, 45}, {15, 15, 56.25}};
    for (const auto& c : cases) {
        DesktopLook::SetFontPoints(c.desktop);
        Start();
        EXPECT_EQ(dialog->font().pointSizeF(), c.dialog) << c.desktop;
        EXPECT_EQ(dialog->Control(ControlId::kVoltageDisplay)->font().pointSizeF(), c.display)
            << c.desktop;
        EXPECT_EQ(dialog->Control(ControlId::kCurrentDisplay)->font().pointSizeF(), c.display)
            << c.desktop;
        dialog.reset();
        port.reset();
    }
}

}  // namespace

namespace {

// The moves themselves, on a small row of rectangles: a frame at 0,0 120x40 holds a text at
// 10,10 50x20; beside the frame, 20 to its right, a button; under both, 10 below, an edit.
TEST(ControlFitTest, GrowthMovesWhatLayBeyondAndGrowsFramesAndTheDialog) {
    const QSize client(200, 100);
    const auto layout = [](QSize textNeeds, QSize buttonNeeds) {
        return std::vector<FittedControl>{
            {{0, 0, 120, 40}, {}, true},           // frame
            {{10, 10, 50, 20}, textNeeds, false},  // the text it holds
            {{140, 0, 40, 40}, buttonNeeds, false},
            {{0, 50, 180, 20}, {}, false},  // the edit under both
        };
    };
    const struct {
        const char* what;
        QSize textNeeds;
        QSize buttonNeeds;
        std::vector<QRect> expected;
        QSize expectedClient;
    } cases[] = {
        {"all fit",
         {40, 15},
         {40, 40},
         {{0, 0, 120, 40}, {10, 10, 50, 20}, {140, 0, 40, 40}, {0, 50, 180, 20}},
         client},
        // A little lower: the frame grows round it (keeping its 10 below), up to the edit.
        {"text a little lower",
         {50, 30},
         {},
         {{0, 0, 120, 50}, {10, 10, 50, 30}, {140, 0, 40, 40}, {0, 50, 180, 20}},
         client},
        // Much lower: the frame would cover the edit, which moves down to keep its gap of 10,
        // and the dialog is as much taller as its contents reach further down.
        {"text much lower",
         {50, 45},
         {},
         {{0, 0, 120, 65}, {10, 10, 50, 45}, {140, 0, 40, 40}, {0, 75, 180, 20}},
         {200, 125}},
        // The text grows past the frame's right border: the frame follows, and pushes the
        // button right; the dialog is as much wider as the contents reach further.
        {"text wider",
         {150, 20},
         {},
         {{0, 0, 220, 40}, {10, 10, 150, 20}, {240, 0, 40, 40}, {0, 50, 180, 20}},
         {300, 100}},
        // A taller button pushes the edit under it, which the frame does not hold.
        {"button lower",
         {},
         {40, 55},
         {{0, 0, 120, 40}, {10, 10, 50, 20}, {140, 0, 40, 55}, {0, 65, 180, 20}},
         {200, 115}},
    };
    for (const auto& c : cases) {
        std::vector<FittedControl> controls = layout(c.textNeeds, c.buttonNeeds);
        EXPECT_EQ(FitControls(controls, client), c.expectedClient) << c.what;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_EQ(controls[i].rect, c.expected[i]) << c.what << ", control " << i;
        }
    }
}

}  // namespace
