// SPDX-License-Identifier: MIT
#include "app/limits_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <variant>

#include "alarms/command_check.h"
#include "alarms/limit_text.h"

namespace {

struct RowText {
    AlarmChannel channel;
    LimitSide side;
    const char* label;
};

constexpr RowText kRows[] = {
    {AlarmChannel::kVoltage, LimitSide::kLow, "Voltage below (V)"},
    {AlarmChannel::kVoltage, LimitSide::kHigh, "Voltage above (V)"},
    {AlarmChannel::kCurrent, LimitSide::kLow, "Current below (A)"},
    {AlarmChannel::kCurrent, LimitSide::kHigh, "Current above (A)"},
    {AlarmChannel::kPower, LimitSide::kLow, "Power below (W)"},
    {AlarmChannel::kPower, LimitSide::kHigh, "Power above (W)"},
};

constexpr const char* kHeadings[] = {"",      "Limit",         "Hysteresis",
                                     "Delay", "When it rises", "Run a command"};

QString Number(double value) {
    return QString::number(value, 'g', 12);
}

}  // namespace

CLimitsDialog::CLimitsDialog(const std::vector<LimitSpec>& limits, QWidget* parent)
    : QDialog(parent), limits_(limits) {
    setWindowTitle(QStringLiteral("Limits"));
    auto* grid = new QGridLayout;
    for (int column = 0; column < static_cast<int>(std::size(kHeadings)); ++column) {
        grid->addWidget(new QLabel(QString::fromLatin1(kHeadings[column])), 0, column);
    }
    int line = 1;
    for (const RowText& text : kRows) {
        Row row{text.channel, text.side,     new QLineEdit, new QLineEdit,
                new QSpinBox, new QComboBox, new QCheckBox, new QLineEdit};
        auto* label = new QLabel(QString::fromLatin1(text.label));
        label->setBuddy(row.limit);
        row.limit->setPlaceholderText(QStringLiteral("none"));
        row.hysteresis->setPlaceholderText(QStringLiteral("0"));
        row.delay->setRange(1, 100000);
        row.delay->setSuffix(QStringLiteral(" readings"));
        row.recording->addItems({QStringLiteral("Tell me"), QStringLiteral("Stop recording"),
                                 QStringLiteral("Start recording")});
        row.command->setPlaceholderText(QStringLiteral("command; facts in TOLVEX_ALARM_*"));
        row.command->setEnabled(false);
        connect(row.runCommand, &QCheckBox::toggled, row.command, &QWidget::setEnabled);
        QWidget* fields[] = {label,         row.limit,      row.hysteresis, row.delay,
                             row.recording, row.runCommand, row.command};
        for (int column = 0; column < 5; ++column) {
            grid->addWidget(fields[column], line, column);
        }
        auto* command = new QHBoxLayout;
        command->addWidget(row.runCommand);
        command->addWidget(row.command, 1);
        grid->addLayout(command, line, 5);
        rows_.push_back(row);
        ++line;
    }
    grid->setColumnStretch(5, 1);

    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #b00000"));
    message_->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLimitsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(message_);
    layout->addWidget(buttons);
    Fill(limits);
}

void CLimitsDialog::Fill(const std::vector<LimitSpec>& limits) {
    for (const Row& row : rows_) {
        for (const LimitSpec& limit : limits) {
            if (limit.channel != row.channel || limit.side != row.side) {
                continue;
            }
            row.limit->setText(Number(limit.threshold));
            row.hysteresis->setText(limit.hysteresis != 0 ? Number(limit.hysteresis) : QString());
            row.delay->setValue(limit.delayReadings);
            row.recording->setCurrentIndex(limit.actions.stopRecording    ? 1
                                           : limit.actions.startRecording ? 2
                                                                          : 0);
            row.runCommand->setChecked(!limit.actions.command.empty());
            row.command->setText(QString::fromStdString(limit.actions.command));
        }
    }
}

QString CLimitsDialog::Message() const {
    return message_->text();
}

bool CLimitsDialog::Read(const Row& row, std::vector<LimitSpec>& limits, QString& why) const {
    const QString value = row.limit->text().trimmed();
    if (value.isEmpty()) {
        return true;
    }
    // Written as the command line and the profile write a limit, and read by the same rules.
    std::string text = ChannelName(row.channel);
    text += row.side == LimitSide::kLow ? "<" : ">";
    text += value.toStdString();
    if (const QString hysteresis = row.hysteresis->text().trimmed(); !hysteresis.isEmpty()) {
        text += ",hysteresis=" + hysteresis.toStdString();
    }
    text += ",delay=" + std::to_string(row.delay->value());
    const char* actions[] = {"", ",stop-recording", ",start-recording"};
    text += actions[row.recording->currentIndex()];
    if (row.runCommand->isChecked()) {
        const std::string command = row.command->text().toStdString();
        if (const std::string fault = CommandFault(command); !fault.empty()) {
            why = QString::fromStdString(fault);
            return false;
        }
        text += ",command=" + command;
    }
    std::variant<LimitSpec, std::string> parsed = ParseLimit(text);
    if (const std::string* fault = std::get_if<std::string>(&parsed)) {
        why = QString::fromStdString(*fault);
        return false;
    }
    limits.push_back(std::get<LimitSpec>(parsed));
    return true;
}

void CLimitsDialog::accept() {
    std::vector<LimitSpec> limits;
    for (const Row& row : rows_) {
        QString why;
        if (!Read(row, limits, why)) {
            Refuse(why, row.limit);
            return;
        }
    }
    if (const std::string why = CheckLimits(limits); !why.empty()) {
        Refuse(QString::fromStdString(why), nullptr);
        return;
    }
    limits_ = std::move(limits);
    message_->clear();
    message_->hide();
    QDialog::accept();
}

void CLimitsDialog::Refuse(const QString& why, QWidget* field) {
    message_->setText(why);
    message_->show();
    if (field != nullptr) {
        field->setFocus();
    }
}

// Compiled with this file, whose headers it shares, rather than on its own.
#include "moc_limits_dialog.cpp"  // NOLINT(bugprone-suspicious-include): the class's moc output
