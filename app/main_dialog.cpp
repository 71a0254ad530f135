// SPDX-License-Identifier: MIT
#include "app/main_dialog.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimerEvent>
#include <algorithm>
#include <array>
#include <cstdio>

#include "app/history_dialog.h"
#include "app/limits_dialog.h"
#include "app/options_dialog.h"
#include "app/serial_device_list.h"
#include "port/meter_port.h"
#include "presenter/limit_profile.h"
#include "resources/control_ids.h"
#include "resources/dialog_template.h"
#include "resources/resource_data.h"
#include "trend/store_seed.h"

namespace {

// 30 points beside the template's 8-point dialog font, and as much larger as the dialog font is.
QFont DisplayFont(qreal dialogFontScale) {
    QFont font(QStringLiteral("Arial"));
    // A scale of 1.25 gives 37.5 points; the floating-point setter keeps the half.
    font.setPointSizeF(30 * dialogFontScale);
    // Steers Qt to another sans-serif face where Arial is not installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// One menu row: the id passed to OnSysCommand and the label, whose & marks the shortcut letter.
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

// Lists the devices anew on each call, so a dialog opened later shows an adapter plugged in
// meanwhile.
QStringList PresentSerialDevices() {
    QStringList lines;
    for (const SerialDevice& device : ListSerialDevices()) {
        lines.append(QString::fromStdString(FormatSerialDevice(device)));
    }
    return lines;
}

}  // namespace

CMeterDialog::CMeterDialog(IByteSource& port, const HistoryRequest& history, QWidget* parent)
    : QDialog(parent),
      presenter_(*this, profile_, port),
      limitsProfile_(ProfilePath(), kLimitsSection),
      notices_(notifier_),
      limits_(presenter_, *this,
              [this](const std::string& failure) {
                  // Told where the user looks when away from the window; measuring goes on.
                  std::fprintf(stderr, "tolvexusb: %s\n", failure.c_str());
                  notifier_.Notify(QStringLiteral("Alarm command failed"),
                                   QString::fromStdString(failure));
              }),
      store_(presenter_.Session(), limits_,
             [this](const std::string& text) { ShowStoreMessage(text); }),
      icon(LoadResourceIcon(ResourceId::kAppIcon)) {
    BuildDialog(*this, MainDialogTemplate(), controls_);
    presenter_.Session().AddSink(history_);
    limits_.AddListener(notices_);
    limits_.AddListener(broker_);
    broker_.KeepEnergy(&limits_.Energy());
    const LoadedLimits loaded = LoadLimits(limitsProfile_);
    for (const std::string& why : loaded.refused) {
        std::fprintf(stderr, "tolvexusb: limits in the profile: %s\n", why.c_str());
    }
    limits_.SetLimits(loaded.limits);
    HistorySettings historySettings;
    LoadHistorySettings(historySettings, historyProfile_);
    UseHistorySettings(historySettings, history);
    presenter_.Session().AddSink(broker_);

    connect(controls_.As<QAbstractButton>(ControlId::kOptions), &QAbstractButton::clicked, this,
            &CMeterDialog::OnOptions);
    for (const int id : {ControlId::kStartRecord, ControlId::kStopRecord}) {
        connect(controls_.As<QAbstractButton>(id), &QAbstractButton::clicked, this,
                [this, id] { presenter_.OnButton(id); });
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
    systemMenu_->addAction(QStringLiteral("&History..."), this, &CMeterDialog::OnHistory);
    systemMenu_->addAction(QStringLiteral("&Limits..."), this, &CMeterDialog::OnLimits);
}

CMeterDialog::~CMeterDialog() {
    presenter_.DestroyWindow();
    shuttingDown_ = true;
    broker_.UseStore({}, nullptr);
    store_.Close();
}

bool CMeterDialog::OnInitDialog() {
    const bool started = presenter_.OnInitDialog();
    store_.Recall(presenter_.Session().Meter());
    // Before the first frame: an earlier run's last hour is in the live view from the start.
    SeedTrendHistory(history_, store_.HistoryPath(), presenter_.Session().Meter(),
                     presenter_.Session().Clock().Now());
    return started;
}

// The modal loop runs even when OnInitDialog returns false; only the focus step is skipped then.
int CMeterDialog::DoModal() {
    if (OnInitDialog()) {
        // The first tab stop in template order.
        if (QWidget* exitButton = Control(ControlId::kExit)) {
            exitButton->setFocus();
        }
    }
    return exec();
}

void CMeterDialog::OnSysCommand(unsigned command) {
    if (presenter_.OnSysCommand(command)) {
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

void CMeterDialog::OnOptions() {
    presenter_.OnOptions();
    if (trendWindow_ != nullptr) {
        trendWindow_->SetSeparator(presenter_.Settings().separator);
    }
}

void CMeterDialog::OnTrend() {
    if (trendWindow_ == nullptr) {
        // A child of the dialog, so the dialog's modal loop lets it take input; a window of its
        // own all the same.
        // On the session's clock, which stamped the readings it shows.
        trendWindow_ = new CTrendWindow(history_, presenter_.Settings().separator, this,
                                        presenter_.Session().Clock());
        trendWindow_->setAttribute(Qt::WA_DeleteOnClose);
        trendWindow_->setWindowIcon(icon);
        // Its own meter as this window names it in the store, whatever the name or port now.
        trendWindow_->SetOwnMeter([this] { return presenter_.Session().Meter(); });
        // Earlier runs and the long spans from the store this window writes, when there is one.
        trendWindow_->SetHistory(QString::fromStdString(store_.HistoryPath()));
        if (trendAlarms_ == nullptr) {
            trendAlarms_ = std::make_unique<CWindowAlarms>(limits_, presenter_.Session(),
                                                           store_.HistoryPath());
        }
        trendWindow_->SetAlarms(&trendAlarms_->Alarms());
        trendWindow_->SetKeptTotals(&keptTotals_);
    }
    trendWindow_->show();
    trendWindow_->raise();
    trendWindow_->activateWindow();
}

void CMeterDialog::OnHistory() {
    HistorySettings settings;
    LoadHistorySettings(settings, historyProfile_);
    const int port = presenter_.Settings().port;
    CHistoryDialog dialog(QString::fromStdString(DefaultHistoryPath()),
                          QStringLiteral("port %1").arg(port),
                          QString::fromStdString(store_.HistoryPath()), this);
    dialog.SetValues(settings);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    settings = dialog.Values();
    SaveHistorySettings(settings, historyProfile_);
    // What the user chose now holds over the command line's choice at start.
    UseHistorySettings(settings, {});
}

void CMeterDialog::UseHistorySettings(const HistorySettings& settings,
                                      const HistoryRequest& request) {
    presenter_.SetMeterName(settings.meterName);
    store_.Use(ChooseHistoryPath(request, settings), settings.retentionDays);
    if (trendAlarms_ != nullptr) {
        trendAlarms_->UseStore(store_.HistoryPath());
    }
    if (trendWindow_ != nullptr) {
        trendWindow_->SetHistory(QString::fromStdString(store_.HistoryPath()));
    }
    broker_.UseStore(store_.HistoryPath(), store_.Sink());
}

void CMeterDialog::ShowStoreMessage(const std::string& text) {
    std::fprintf(stderr, "tolvexusb: %s\n", text.c_str());
    if (shuttingDown_) {
        return;
    }
    const QString line = QString::fromStdString(text);
    if (historyNote_ == nullptr) {
        // Not modal: the cycles, the recording and the store go on while it is open.
        historyNote_ = new QMessageBox(QMessageBox::Information, QStringLiteral("History"), line,
                                       QMessageBox::Ok, this);
        historyNote_->setWindowModality(Qt::NonModal);
        historyNote_->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        // The latest news at the foot, a few before it above.
        QStringList lines = historyNote_->text().split(QLatin1Char('\n'));
        lines.append(line);
        while (lines.size() > 5) {
            lines.removeFirst();
        }
        historyNote_->setText(lines.join(QLatin1Char('\n')));
    }
    const bool placed = historyNote_->isVisible();
    historyNote_->show();
    if (!placed) {
        PlaceBeside(*historyNote_);
    }
}

// Below the window, or above it when the screen has no room below, so that the readings stay in
// view.
void CMeterDialog::PlaceBeside(QWidget& note) const {
    const QRect window = frameGeometry();
    const QRect room = screen() != nullptr ? screen()->availableGeometry() : QRect();
    const QSize size = note.frameGeometry().size();
    QPoint at(window.center().x() - size.width() / 2, window.bottom() + 1);
    if (room.isValid() && at.y() + size.height() > room.bottom()) {
        at.setY(window.top() - size.height());
    }
    if (room.isValid()) {
        at.setX(
            std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
        at.setY(std::max(at.y(), room.top()));
    }
    note.move(at);
}

void CMeterDialog::OnLimits() {
    CLimitsDialog dialog(limits_.Limits(), this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The dialog took them only once they held together, so they are applied whole.
    limits_.SetLimits(dialog.Limits());
    if (trendAlarms_ != nullptr) {
        trendAlarms_->LimitsReplaced();
    }
    SaveLimits(limitsProfile_, limits_.Limits());
}

void CMeterDialog::timerEvent(QTimerEvent* event) {
    for (const auto& [id, qtId] : timers_) {
        if (qtId == event->timerId()) {
            presenter_.OnTimer(id);
            break;
        }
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
    presenter_.DestroyWindow();
    // The window is going: every reading so far into the store.
    shuttingDown_ = true;
    broker_.UseStore({}, nullptr);
    store_.Close();
    QDialog::done(result);
}

void CMeterDialog::SetText(int id, const std::string& text) {
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Setting the same text again would repaint the control for nothing.
    if (controls_.Text(id) != shown) {
        controls_.SetText(id, shown);
    }
}

void CMeterDialog::Enable(int id, bool enabled) {
    Control(id)->setEnabled(enabled);
}

void CMeterDialog::MakeDefault(int id) {
    auto* button = controls_.As<QPushButton>(id);
    button->setFocus();
    button->setDefault(true);
}

void CMeterDialog::RedrawNow(int id) {
    Control(id)->repaint();
}

void CMeterDialog::SetTooltip(int id, const std::string& text) {
    if (QWidget* control = Control(id)) {
        control->setToolTip(QString::fromStdString(text));
    }
}

void CMeterDialog::ShowBox(const std::string& text, const std::string& caption, BoxOwner owner) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok,
                    owner == BoxOwner::kWindow ? this : nullptr);
    box.exec();
}

bool CMeterDialog::StartTimer(int id, int periodMs) {
    const int qtId = startTimer(periodMs, Qt::PreciseTimer);
    if (qtId == 0) {
        return false;
    }
    timers_[id] = qtId;
    return true;
}

void CMeterDialog::StopTimer(int id) {
    if (const auto found = timers_.find(id); found != timers_.end()) {
        killTimer(found->second);
        timers_.erase(found);
    }
}

void CMeterDialog::AppendAboutEntry(const std::string& text) {
    systemMenu_->addSeparator();
    systemMenu_->addAction(QString::fromStdString(text), this,
                           [this] { OnSysCommand(SysCommand::kAbout); });
}

void CMeterDialog::SetIcons() {
    setWindowIcon(icon);
}

void CMeterDialog::CreateDisplayFont() {
    displayFont = std::make_unique<QFont>(DisplayFont(FontScale(font(), MainDialogTemplate())));
    for (const int id : {ControlId::kCurrentDisplay, ControlId::kVoltageDisplay}) {
        QWidget* display = Control(id);
        display->setFont(*displayFont);
        display->update();
    }
}

void CMeterDialog::DestroyDisplayFont() {
    displayFont.reset();
}

bool CMeterDialog::RunOptions(OptionsValues& values) {
    COptionsDialog options(this);
    options.SetPortDescriber(&DescribePort);
    options.SetDeviceList(PresentSerialDevices());
    options.fileName = QString::fromStdString(values.fileName);
    options.port = values.port;
    options.period = values.period;
    options.separatorIndex = values.separatorIndex;
    if (options.exec() != QDialog::Accepted) {
        return false;
    }
    values.fileName = options.fileName.toStdString();
    values.port = options.port;
    values.period = options.period;
    values.separatorIndex = options.separatorIndex;
    return true;
}

void CMeterDialog::ShowAlarmColour(bool standing) {
    for (const int id : {ControlId::kVoltageDisplay, ControlId::kCurrentDisplay}) {
        QWidget* display = Control(id);
        QPalette palette = display->palette();
        // The window's own text colour back when no alarm stands.
        palette.setColor(QPalette::WindowText, standing
                                                   ? QColor(0xC0, 0x00, 0x00)
                                                   : this->palette().color(QPalette::WindowText));
        display->setPalette(palette);
    }
}

// Compiled with this file, whose headers it shares, rather than on its own.
#include "moc_main_dialog.cpp"  // NOLINT(bugprone-suspicious-include): the class's moc output
