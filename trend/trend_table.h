// SPDX-License-Identifier: MIT
#pragma once
// The trend window's table of the readings in view, beside its chart: it follows the range the
// chart shows, from the store where the chart reads the store, from the kept hour otherwise, and
// keeps the reading it was at in place as the range moves on.

#include <QTableView>
#include <cstdint>
#include <memory>

#include "sinks/clock.h"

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

  private:
    std::unique_ptr<CHistoryRows> historyRows_;
    std::unique_ptr<CStoreRows> storeRows_;
    CTrendTableModel* model_;
};
