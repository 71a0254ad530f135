// SPDX-License-Identifier: MIT
#pragma once
// The meter's limits, set by the user: a low and a high limit for voltage, current and power,
// each optional, with its hysteresis, delay and actions. OK takes them only when all of them
// hold together; otherwise the dialog says why and stays open, and nothing of them is taken.

#include <QDialog>
#include <QString>
#include <vector>

#include "alarms/limit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class CLimitsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit CLimitsDialog(const std::vector<LimitSetting>& limits, QWidget* parent = nullptr);

    // The limits as OK took them.
    const std::vector<LimitSetting>& Limits() const { return limits_; }
    // Why the last OK was refused; empty when it was not.
    QString Message() const;

    // One row's fields, by channel and side, for tests that type into them.
    struct Row {
        AlarmChannel channel;
        LimitSide side;
        QLineEdit* limit;
        QLineEdit* hysteresis;
        QSpinBox* delay;
        QComboBox* recording;  // 0 no change, 1 stop recording, 2 start recording
        QCheckBox* runCommand;
        QLineEdit* command;
    };
    const std::vector<Row>& Rows() const { return rows_; }

  public slots:
    void accept() override;

  private:
    void Fill(const std::vector<LimitSetting>& limits);
    void Refuse(const QString& why, QWidget* field);

    std::vector<Row> rows_;
    QLabel* message_ = nullptr;
    std::vector<LimitSetting> limits_;
};
