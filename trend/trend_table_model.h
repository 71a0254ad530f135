// SPDX-License-Identifier: MIT
#pragma once
// The readings in view as a table: one row a reading, its local time to the millisecond, voltage
// and current with their marks, the power they make and the ranges. Rows are read from an
// ITrendRows only as the table shows them, and Qt sees only a window of them: its item views keep
// a few bytes for every row they are told of, a hundred megabytes for a month of readings.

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

    // The most rows Qt is told of at once.
    static constexpr int kWindowRows = 4096;

    explicit CTrendTableModel(char separator, QObject* parent = nullptr);

    // The readings from `beginMs` to `endMs` of `rows`, which outlives the model, as of `at`.
    void Show(ITrendRows* rows, std::int64_t beginMs, std::int64_t endMs, Stamp at);
    void SetSeparator(char separator);
    ITrendRows* Rows() const { return rows_; }
    // Every row of the range, and the one that is the window's row 0.
    std::int64_t Total() const;
    std::int64_t First() const { return first_; }
    // The window from row `first` on, as far as the range lets it: a reset of the model when it
    // moves.
    void MoveWindow(std::int64_t first);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The text of one cell of row `row` of the range, as the table shows it.
    QString Text(std::int64_t row, int column) const;

  private:
    ITrendRows* rows_ = nullptr;
    std::int64_t first_ = 0;
    char separator_;
};
