// SPDX-License-Identifier: MIT
#pragma once
// The trend window's table of the readings in view, beside its chart: it follows the range the
// chart shows, from the store where the chart reads the store, from the kept hour otherwise, and
// keeps the reading it was at in place as the range moves on. The view scrolls through the
// model's window of rows; a scroll bar of its own covers the whole range and moves the window.

#include <QTableView>
#include <cstdint>
#include <memory>

#include "sinks/clock.h"

class QScrollBar;
class CHistoryRows;
class CStoreRows;
class CStoreTraces;
class CTrendHistory;
class CTrendTableModel;

class CTrendTable : public QTableView {
    Q_OBJECT

  public:
    CTrendTable(const CTrendHistory& history, char separator, QWidget* parent = nullptr);
    ~CTrendTable() override;

    // The readings of `store`'s file, of the meters it reads, read only; null for none. Empty
    // when it could be read, else why not (the table goes on with the kept hour then). `store`
    // outlives the table or the next call.
    QString SetStore(const CStoreTraces* store);
    // The readings from `beginMs` to `endMs` as of `at`, from the store when `fromStore` and
    // there is one. While `live`, a table scrolled to its last row stays there.
    void Follow(std::int64_t beginMs, std::int64_t endMs, Stamp at, bool fromStore, bool live);
    void SetSeparator(char separator);

    const CTrendTableModel& Model() const { return *model_; }
    // The scroll bar over every row of the range.
    QScrollBar* RangeBar() const { return rangeBar_; }
    // The row of the range at the top of the view, and the current one (-1 for none).
    std::int64_t TopRow() const;
    std::int64_t CurrentRow() const;

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

  private:
    // The window placed around range row `top`, which becomes the view's top row, and the
    // current row kept where the window still has it.
    void ScrollToRow(std::int64_t top);
    void ShowPlace();

    std::unique_ptr<CHistoryRows> historyRows_;
    std::unique_ptr<CStoreRows> storeRows_;
    CTrendTableModel* model_;
    QScrollBar* rangeBar_;
    std::int64_t current_ = -1;  // a row of the range
    int currentColumn_ = 0;
    int barScale_ = 1;  // range rows a step of the bar, where they exceed an int
    bool placing_ = false;
};
