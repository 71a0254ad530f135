// SPDX-License-Identifier: MIT
#pragma once
// The "History..." dialog: whether to keep a history store, in which file, for how many days, and
// the meter's name in it.

#include <QDialog>
#include <QString>

#include "settings/history_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class CHistoryDialog : public QDialog {
    Q_OBJECT

  public:
    // `defaultPath` is shown where the file is left empty, `portName` where the name is;
    // `inUse` is the store being written now (empty: none).
    CHistoryDialog(const QString& defaultPath, const QString& portName, const QString& inUse,
                   QWidget* parent = nullptr);

    void SetValues(const HistorySettings& settings);
    HistorySettings Values() const;

    QCheckBox* KeepBox() const { return keep_; }
    QLineEdit* FileField() const { return file_; }
    QSpinBox* DaysField() const { return days_; }
    QLineEdit* NameField() const { return name_; }

  private:
    void ShowKeep();

    QCheckBox* keep_;
    QLineEdit* file_;
    QSpinBox* days_;
    QLineEdit* name_;
};
