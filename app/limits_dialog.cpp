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

#include "presenter/limit_form.h"

CLimitsDialog::CLimitsDialog(const std::vector<LimitSetting>& limits, QWidget* parent)
    : QDialog(parent), limits_(limits) {
    setWindowTitle(QStringLiteral("Limits"));
    auto* grid = new QGridLayout;
    int headingColumn = 0;
    for (const char* heading : LimitColumnHeadings()) {
        grid->addWidget(new QLabel(QString::fromLatin1(heading)), 0, headingColumn++);
    }
    int line = 1;
    for (const LimitRowName& text : LimitRowNames()) {
        Row row{text.channel, text.side,     new QLineEdit, new QLineEdit,
                new QSpinBox, new QComboBox, new QCheckBox, new QLineEdit};
        auto* label = new QLabel(QString::fromLatin1(text.label));
        label->setBuddy(row.limit);
        row.limit->setPlaceholderText(QStringLiteral("none"));
        row.hysteresis->setPlaceholderText(QStringLiteral("0"));
        row.delay->setRange(1, 100000);
        row.delay->setSuffix(QStringLiteral(" readings"));
        for (const char* choice : LimitRecordingChoices()) {
            row.recording->addItem(QString::fromLatin1(choice));
        }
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

void CLimitsDialog::Fill(const std::vector<LimitSetting>& limits) {
    const std::vector<LimitRowInput> inputs = LimitFormOf(limits);
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const Row& row = rows_[index];
        const LimitRowInput& input = inputs[index];
        row.limit->setText(QString::fromStdString(input.limit));
        row.hysteresis->setText(QString::fromStdString(input.hysteresis));
        row.delay->setValue(QString::fromStdString(input.delay).toInt());
        row.recording->setCurrentIndex(input.recording);
        row.runCommand->setChecked(input.runCommand);
        row.command->setText(QString::fromStdString(input.command));
    }
}

QString CLimitsDialog::Message() const {
    return message_->text();
}

void CLimitsDialog::accept() {
    std::vector<LimitRowInput> inputs;
    for (const Row& row : rows_) {
        inputs.push_back({row.limit->text().toStdString(), row.hysteresis->text().toStdString(),
                          std::to_string(row.delay->value()), row.recording->currentIndex(),
                          row.runCommand->isChecked(), row.command->text().toStdString()});
    }
    LimitFormResult read = ReadLimitForm(inputs);
    if (!read.why.empty()) {
        Refuse(QString::fromStdString(read.why),
               read.row >= 0 ? rows_[static_cast<std::size_t>(read.row)].limit : nullptr);
        return;
    }
    limits_ = std::move(read.limits);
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
