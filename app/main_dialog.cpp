// SPDX-License-Identifier: MIT
#include "app/main_dialog.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimerEvent>
#include <array>

#include "app/options_dialog.h"
#include "app/profile_file.h"
#include "app/serial_device_list.h"
#include "calibration/calibration_file.h"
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

QString DescribePort(int portNumber) {
    return QFile::decodeName(CMeterPort::DevicePathFor(portNumber).c_str());
}

QStringList PresentSerialDevices() {
    QStringList lines;
    for (const SerialDevice& device : ListSerialDevices()) {
        lines.append(QString::fromStdString(FormatSerialDevice(device)));
    }
    return lines;
}

}  // namespace

CMeterDialog::CMeterDialog(CMeterPort& port, QWidget* parent)
    : QDialog(parent), session_(port, shown_), icon(LoadResourceIcon(ResourceId::kAppIcon)) {
    BuildDialog(*this, MainDialogTemplate(), controls_);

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
    AppSettings settings;
    CProfileFile profile;
    LoadSettings(settings, profile);
    session_.UseSettings(settings);
    session_.OpenPort(settings.port);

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

    session_.ResetCycles();

    displayFont = std::make_unique<QFont>(DisplayFont(FontScale(font(), MainDialogTemplate())));
    for (int id : {ControlId::kCurrentDisplay, ControlId::kVoltageDisplay}) {
        QWidget* display = Control(id);
        display->setFont(*displayFont);
        display->update();
    }

    CalibrationTable calibration;
    LoadCalibration(calibration);
    session_.UseCalibration(calibration);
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
    session_.CloseRecordFile();
}

void CMeterDialog::OnOptions() {
    const AppSettings& settings = session_.Settings();
    COptionsDialog options(this);
    options.SetPortDescriber(&DescribePort);
    options.SetDeviceList(PresentSerialDevices());
    options.fileName = QString::fromStdString(settings.fileName);
    options.port = settings.port;
    options.period = settings.period;
    options.separatorIndex = settings.separator == '.' ? 0 : 1;

    if (options.exec() != QDialog::Accepted) {
        return;
    }
    AppSettings chosen;
    chosen.fileName = options.fileName.toStdString();
    chosen.port = options.port;
    chosen.period = options.period;
    chosen.separator = options.separatorIndex != 0 ? ',' : '.';
    const int previousPort = session_.Settings().port;
    session_.UseSettings(chosen);
    CProfileFile profile;
    SaveSettings(chosen, profile);
    if (trendWindow_ != nullptr) {
        trendWindow_->SetSeparator(chosen.separator);
    }

    if (chosen.port != previousPort) {
        session_.OpenPort(chosen.port);
    }
}

// The Options dialog again, applied to nothing.
void CMeterDialog::OnAbout() {
    COptionsDialog about(this);
    about.SetPortDescriber(&DescribePort);
    about.SetDeviceList(PresentSerialDevices());
    about.exec();
}

void CMeterDialog::OnTrend() {
    if (trendWindow_ == nullptr) {
        // A child of the dialog, so the dialog's modal loop lets it take input; a window of its
        // own all the same.
        trendWindow_ = new CTrendWindow(session_.History(), session_.Settings().separator, this);
        trendWindow_->setAttribute(Qt::WA_DeleteOnClose);
        trendWindow_->setWindowIcon(icon);
    }
    trendWindow_->show();
    trendWindow_->raise();
    trendWindow_->activateWindow();
}

// Compiled with this file, whose headers it shares, rather than on its own.
#include "moc_main_dialog.cpp"  // NOLINT(bugprone-suspicious-include): the class's moc output
