// SPDX-License-Identifier: MIT
#pragma once
// The readings in view as a table: one row a reading, its local time to the millisecond, voltage
// and current with their marks, the power they make and the ranges. Rows are read from an
// ITrendRows only as the table shows them.

#include <QAbstractTableModel>
#include <cstdint>

#include "sinks/clock.h"

class ITrendRows;

class CTrendTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column {
        kTime,
        kVoltage,
        kVoltageMark,
        kCurrent,
        kCurrentMark,
        kPower,
        kRanges,
        kColumns
    };

    explicit CTrendTableModel(char separator, QObject* parent = nullptr);

    // The readings from `beginMs` to `endMs` of `rows`, which outlives the model, as of `at`.
    void Show(ITrendRows* rows, std::int64_t beginMs, std::int64_t endMs, Stamp at);
    void SetSeparator(char separator);
    ITrendRows* Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The text of one cell, as the table shows it.
    QString Text(std::int64_t row, int column) const;

  private:
    ITrendRows* rows_ = nullptr;
    char separator_;
};
