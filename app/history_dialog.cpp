// SPDX-License-Identifier: MIT
#include "app/history_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

CHistoryDialog::CHistoryDialog(const QString& defaultPath, const QString& portName,
                               const QString& inUse, QWidget* parent)
    : QDialog(parent),
      keep_(new QCheckBox(tr("&Keep every reading in a history store"), this)),
      file_(new QLineEdit(this)),
      days_(new QSpinBox(this)),
      name_(new QLineEdit(this)) {
    setWindowTitle(tr("History"));
    file_->setPlaceholderText(defaultPath);
    file_->setToolTip(tr("Empty: %1").arg(defaultPath));
    // Room for a path of the usual length, the default one included.
    file_->setMinimumWidth(file_->fontMetrics().horizontalAdvance(defaultPath) + 16);
    days_->setRange(0, kMaxRetentionDays);
    days_->setSuffix(tr(" days"));
    days_->setSpecialValueText(tr("for ever"));
    days_->setToolTip(tr("Older readings are deleted at start and once a day"));
    name_->setPlaceholderText(portName);

    auto* form = new QFormLayout;
    form->addRow(tr("&File:"), file_);
    form->addRow(tr("Keep &readings:"), days_);
    form->addRow(tr("&Meter name:"), name_);
    auto* now = new QLabel(
        inUse.isEmpty() ? tr("No store is written now.") : tr("Written now: %1").arg(inUse), this);
    now->setWordWrap(true);
    now->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(keep_, &QCheckBox::toggled, this, &CHistoryDialog::ShowKeep);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(keep_);
    layout->addLayout(form);
    layout->addWidget(now);
    layout->addWidget(buttons);
    SetValues({});
}

void CHistoryDialog::SetValues(const HistorySettings& settings) {
    keep_->setChecked(settings.keep);
    file_->setText(QString::fromStdString(settings.file));
    days_->setValue(settings.retentionDays);
    name_->setText(QString::fromStdString(settings.meterName));
    ShowKeep();
}

HistorySettings CHistoryDialog::Values() const {
    return {keep_->isChecked(), file_->text().trimmed().toStdString(), days_->value(),
            name_->text().trimmed().toStdString()};
}

void CHistoryDialog::ShowKeep() {
    for (QWidget* field : {static_cast<QWidget*>(file_), static_cast<QWidget*>(days_)}) {
        field->setEnabled(keep_->isChecked());
    }
}

// Compiled with this file, whose headers it shares, rather than on its own.
#include "moc_history_dialog.cpp"  // NOLINT(bugprone-suspicious-include): the class's moc output
