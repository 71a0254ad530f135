// SPDX-License-Identifier: MIT
#include "trend/trend_table.h"

#include <QHeaderView>
#include <QScrollBar>
#include <optional>

#include "trend/store_rows.h"
#include "trend/trend_rows.h"
#include "trend/trend_table_model.h"

namespace {

// The widest text each column shows, for widths fixed once: measuring a million rows' texts
// would read them all.
constexpr const char* kWidest[CTrendTableModel::kColumns] = {
    "2027-01-09 16:40:12.345", "-000.000",       "~", "-00.00000", "~",
    "-0000.00000 VA",          "0x00, 0x00 high"};

}  // namespace

CTrendTable::CTrendTable(const CTrendHistory& history, char separator, QWidget* parent)
    : QTableView(parent),
      historyRows_(std::make_unique<CHistoryRows>(history)),
      model_(new CTrendTableModel(separator, this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the window's next control; the arrows and pages move in it.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Rows of one height: the view places a million of them without asking for any.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + fontMetrics().descent() + 2);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    const int margin = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int column = 0; column < CTrendTableModel::kColumns; ++column) {
        const QString title = model_->headerData(column, Qt::Horizontal).toString();
        setColumnWidth(
            column,
            margin + std::max(fontMetrics().horizontalAdvance(QString::fromLatin1(kWidest[column])),
                              fontMetrics().horizontalAdvance(title)));
    }
}

CTrendTable::~CTrendTable() {
    // The model reads the rows while it goes: it goes first.
    setModel(nullptr);
    delete model_;
}

QString CTrendTable::SetStore(const CStoreTraces* store) {
    if (model_->Rows() == storeRows_.get()) {
        model_->Show(nullptr, 0, 0, {});
    }
    storeRows_.reset();
    if (store == nullptr) {
        return {};
    }
    auto rows = std::make_unique<CStoreRows>(*store);
    if (const std::string reason = rows->Open(store->Path()); !reason.empty()) {
        return QString::fromStdString(reason);
    }
    storeRows_ = std::move(rows);
    return {};
}

void CTrendTable::Follow(std::int64_t beginMs, std::int64_t endMs, Stamp at, bool fromStore,
                         bool live) {
    ITrendRows* rows =
        fromStore && storeRows_ ? static_cast<ITrendRows*>(storeRows_.get()) : historyRows_.get();
    // Where the table is, by the times of its readings: the rows' numbers change as the range
    // moves.
    const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    ITrendRows* shown = model_->Rows();
    const auto timeOf = [&](int row) -> std::optional<std::int64_t> {
        if (shown == nullptr || row < 0) {
            return std::nullopt;
        }
        if (const std::optional<TimedReading> timed = shown->Row(row)) {
            return timed->wallMs;
        }
        return std::nullopt;
    };
    const std::optional<std::int64_t> top = timeOf(rowAt(0));
    const std::optional<std::int64_t> current = timeOf(currentIndex().row());
    const int column = std::max(0, currentIndex().column());

    model_->Show(rows, beginMs, endMs, at);

    if (current) {
        const auto row = static_cast<int>(rows->RowAt(*current));
        if (row < model_->rowCount()) {
            // Moved to without scrolling: the scroll position is set below.
            selectionModel()->setCurrentIndex(
                model_->index(row, column),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    if (live && atEnd) {
        scrollToBottom();
    } else if (top) {
        verticalScrollBar()->setValue(static_cast<int>(rows->RowAt(*top)));
    }
}

void CTrendTable::SetSeparator(char separator) {
    model_->SetSeparator(separator);
}
