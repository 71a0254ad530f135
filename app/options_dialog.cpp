// SPDX-License-Identifier: MIT
#include "app/options_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <optional>
#include <string>

#include "resources/control_ids.h"
#include "resources/dialog_template.h"
#include "settings/options_validation.h"

namespace {

void ShowNoticeBox(QWidget* dialog, const QString& text) {
    QMessageBox::warning(dialog, ProgramCaption(), text);
}

// Unchecks every radio button of the group, which an exclusive group does not allow directly.
void ClearRadioGroup(QButtonGroup* group) {
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) {
        button->setChecked(false);
    }
    group->setExclusive(true);
}

}  // namespace

COptionsDialog::COptionsDialog(QWidget* parent) : QDialog(parent), notice_(ShowNoticeBox) {
    BuildDialog(*this, OptionsDialogTemplate(), controls_);
    if (QWidget* ok = Control(ControlId::kOk)) {
        connect(qobject_cast<QAbstractButton*>(ok), &QAbstractButton::clicked, this,
                &COptionsDialog::accept);
    }
    if (auto* portEdit = controls_.As<QLineEdit>(ControlId::kPort)) {
        connect(portEdit, &QLineEdit::textChanged, this, &COptionsDialog::ShowPortDevice);
    }
}

void COptionsDialog::SetPortDescriber(PortDescriber describer) {
    describePort_ = std::move(describer);
    ShowPortDevice();
}

void COptionsDialog::SetDeviceList(QStringList devices) {
    devices_ = std::move(devices);
    ShowPortDevice();
}

void COptionsDialog::ShowPortDevice() {
    auto* portEdit = controls_.As<QLineEdit>(ControlId::kPort);
    if (portEdit == nullptr || !describePort_) {
        return;
    }
    const std::optional<int> number = ParseInteger(portEdit->text().toStdString());
    const QString device = number ? describePort_(*number) : QString();
    QString tip = device.isEmpty() ? tr("Port numbers 1 to 9 open a device")
                                   : tr("Port %1 opens %2").arg(*number).arg(device);
    tip += devices_.isEmpty()
               ? tr("\n\nNo serial devices found.")
               : tr("\n\nSerial devices present:\n") + devices_.join(QLatin1Char('\n'));
    portEdit->setToolTip(tip);
}

int COptionsDialog::exec() {
    DoDataExchange(false);
    if (QWidget* ok = Control(ControlId::kOk)) {
        ok->setFocus();
    }
    return QDialog::exec();
}

void COptionsDialog::accept() {
    if (DoDataExchange(true)) {
        QDialog::accept();
    }
}

bool COptionsDialog::DoDataExchange(bool saveAndValidate) {
    auto* name = controls_.As<QLineEdit>(ControlId::kFileName);
    auto* periodEdit = controls_.As<QLineEdit>(ControlId::kPeriod);
    auto* portEdit = controls_.As<QLineEdit>(ControlId::kPort);
    auto* dot = controls_.As<QRadioButton>(ControlId::kDot);
    auto* comma = controls_.As<QRadioButton>(ControlId::kComma);
    if (!saveAndValidate) {
        name->setText(fileName);
        periodEdit->setText(QString::number(period));
        portEdit->setText(QString::number(port));
        if (separatorIndex == 0) {
            dot->setChecked(true);
        } else if (separatorIndex == 1) {
            comma->setChecked(true);
        } else if (dot->group() != nullptr) {
            ClearRadioGroup(dot->group());
        }
        return true;
    }
    fileName = name->text();
    const std::string periodText = periodEdit->text().toStdString();
    const std::string portText = portEdit->text().toStdString();
    if (const auto notice = ValidateOptions(periodText, portText, period, port)) {
        Fail(notice->field == OptionsField::kPeriod ? ControlId::kPeriod : ControlId::kPort,
             QString::fromStdString(notice->text));
        return false;
    }
    separatorIndex = dot->isChecked() ? 0 : comma->isChecked() ? 1 : -1;
    return true;
}

void COptionsDialog::Fail(int id, const QString& text) {
    if (notice_) {
        notice_(this, text);
    }
    if (auto* edit = controls_.As<QLineEdit>(id)) {
        edit->setFocus();
        edit->selectAll();
    }
}

// Compiled with this file, whose headers it shares, rather than on its own.
#include "moc_options_dialog.cpp"  // NOLINT(bugprone-suspicious-include): the class's moc output
