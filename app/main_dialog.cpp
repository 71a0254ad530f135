// SPDX-License-Identifier: MIT
#include "app/main_dialog.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimerEvent>
#include <array>

#include "calibration/calibration_file.h"
#include "port/meter_port.h"
#include "resources/control_ids.h"
#include "resources/dialog_template.h"
#include "resources/resource_data.h"
#include "settings/settings_store.h"

namespace {

// 30 points beside the template's 8-point dialog font, and as much larger as the dialog font is.
QFont DisplayFont(qreal dialogFontScale) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(30 * dialogFontScale);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void ShowTimerError(QWidget* owner) {
    QMessageBox box(QMessageBox::NoIcon, ProgramCaption(), QStringLiteral("Timer error!"),
                    QMessageBox::Ok, owner);
    box.exec();
}

struct WindowCommand {
    unsigned command;
    const char* text;
};

// What the window manager's menu offers for a dialog, ahead of the program's own entry.
constexpr std::array kWindowCommands{
    WindowCommand{SysCommand::kMinimize, "Mi&nimize"},
    WindowCommand{SysCommand::kClose, "&Close"},
};

}  // namespace

CMeterDialog::CMeterDialog(CMeterPort& meterPort, QWidget* parent)
    : QDialog(parent), port_(meterPort), icon(LoadResourceIcon(ResourceId::kAppIcon)) {
    BuildDialog(*this, MainDialogTemplate(), controls_);
    assembler.SetFrameHandler([this](const Frame& frame) { ProcessFrame(frame); });

    struct ButtonRoute {
        int id;
        void (CMeterDialog::*handler)();
    };
    const ButtonRoute routes[] = {
        {ControlId::kOptions, &CMeterDialog::OnOptions},
        {ControlId::kStartRecord, &CMeterDialog::StartRecord},
        {ControlId::kStopRecord, &CMeterDialog::StopRecord},
    };
    for (const ButtonRoute& route : routes) {
        connect(controls_.As<QAbstractButton>(route.id), &QAbstractButton::clicked, this,
                route.handler);
    }
    connect(controls_.As<QAbstractButton>(ControlId::kExit), &QAbstractButton::clicked, this,
            &QDialog::accept);

    systemMenu_ = new QMenu(this);
    for (const WindowCommand& entry : kWindowCommands) {
        const unsigned command = entry.command;
        systemMenu_->addAction(QString::fromLatin1(entry.text), this,
                               [this, command] { OnSysCommand(command); });
    }
    // The program's own window above the About group, which start-up appends.
    systemMenu_->addSeparator();
    systemMenu_->addAction(QStringLiteral("&Trend..."), this, &CMeterDialog::OnTrend);
}

CMeterDialog::~CMeterDialog() {
    DestroyWindow();
}

int CMeterDialog::DoModal() {
    if (OnInitDialog()) {
        // The first tab stop in template order.
        if (QWidget* exitButton = Control(ControlId::kExit)) {
            exitButton->setFocus();
        }
    }
    return exec();
}

bool CMeterDialog::OnInitDialog() {
    AppendAboutEntry();
    setWindowIcon(icon);
    LoadSettings(settings);
    port_.OpenPort(settings.port);
    ShowPortState();

    pollTimer = startTimer(kPollPeriodMs, Qt::PreciseTimer);
    if (pollTimer == 0) {
        ShowTimerError(this);
        return false;
    }
    statusTimer = startTimer(kStatusPeriodMs, Qt::PreciseTimer);
    if (statusTimer == 0) {
        ShowTimerError(this);
        return false;
    }

    schedule_.recordCount = 0;
    assembler.Reset();
    freshData = false;
    highCurrent = false;
    recording = false;

    displayFont = std::make_unique<QFont>(DisplayFont(FontScale(font(), MainDialogTemplate())));
    for (int id : {ControlId::kCurrentDisplay, ControlId::kVoltageDisplay}) {
        QWidget* display = Control(id);
        display->setFont(*displayFont);
        display->update();
    }

    LoadCalibration(calibration);
    return true;
}

void CMeterDialog::AppendAboutEntry() {
    const QString about = LoadResourceString(ResourceId::kAboutString);
    if (about.isEmpty()) {
        return;
    }
    systemMenu_->addSeparator();
    systemMenu_->addAction(about, this, [this] { OnSysCommand(SysCommand::kAbout); });
}

void CMeterDialog::OnSysCommand(unsigned command) {
    if ((command & 0xFFF0u) == SysCommand::kAbout) {
        OnAbout();
        return;
    }
    switch (command & 0xFFF0u) {
        case SysCommand::kMinimize:
            showMinimized();
            break;
        case SysCommand::kClose:
            close();
            break;
        default:
            break;
    }
}

void CMeterDialog::timerEvent(QTimerEvent* event) {
    if (event->timerId() == pollTimer) {
        OnPollTick();
    } else if (event->timerId() == statusTimer) {
        OnStatusTick();
    }
    QDialog::timerEvent(event);
}

// The window manager owns the title bar's menu, so the dialog offers its own window menu.
void CMeterDialog::contextMenuEvent(QContextMenuEvent* event) {
    systemMenu_->popup(event->globalPos());
    event->accept();
}

void CMeterDialog::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 opens the window menu, as the Menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QWidget* anchor = focusWidget() != nullptr ? focusWidget() : this;
        systemMenu_->popup(anchor->mapToGlobal(anchor->rect().center()));
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMeterDialog::done(int result) {
    DestroyWindow();
    QDialog::done(result);
}

void CMeterDialog::DestroyWindow() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    if (pollTimer != 0) {
        killTimer(pollTimer);
        pollTimer = 0;
    }
    if (statusTimer != 0) {
        killTimer(statusTimer);
        statusTimer = 0;
    }
    displayFont.reset();
    if (file.IsOpen()) {
        file.Close();
    }
}

void CMeterDialog::SetControlText(int id, const QString& text) {
    if (controls_.Text(id) != text) {
        controls_.SetText(id, text);
    }
}

void CMeterDialog::ShowPortState() {
    const PortState state = port_.GetState();
    if (state == shownPortState_ && port_.Fault() == shownPortFault_) {
        return;
    }
    shownPortState_ = state;
    shownPortFault_ = port_.Fault();
    SetControlText(ControlId::kPortStatus, state == PortState::kReady
                                               ? QStringLiteral("Ready...")
                                               : QStringLiteral("Not ready!"));
    if (QWidget* label = Control(ControlId::kPortStatus)) {
        label->setToolTip(QString::fromLocal8Bit(port_.NotReadyReason()));
    }
}
