// SPDX-License-Identifier: MIT
#include "trend/trend_table.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>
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

// The window moves once the view comes this near its edge: far more than a page, so that the
// view's own keys and wheel always have rows to move to.
constexpr std::int64_t kEdgeRows = CTrendTableModel::kWindowRows / 4;

}  // namespace

CTrendTable::CTrendTable(const CTrendHistory& history, char separator, QWidget* parent)
    : QTableView(parent),
      historyRows_(std::make_unique<CHistoryRows>(history)),
      model_(new CTrendTableModel(separator, this)),
      rangeBar_(new QScrollBar(Qt::Vertical, this)) {
    setModel(model_);
    // The view's own bar spans only the window: the range's bar stands in its place.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->hide();
    rangeBar_->setFocusPolicy(Qt::NoFocus);
    addScrollBarWidget(rangeBar_, Qt::AlignTop);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!placing_) {
            ScrollToRow(model_->First() + value);
        }
    });
    connect(rangeBar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!placing_) {
            ScrollToRow(static_cast<std::int64_t>(value) * barScale_);
        }
    });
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
    const bool atEnd = rangeBar_->value() == rangeBar_->maximum();
    ITrendRows* shown = model_->Rows();
    const auto timeOf = [&](std::int64_t row) -> std::optional<std::int64_t> {
        if (shown == nullptr || row < 0) {
            return std::nullopt;
        }
        if (const std::optional<TimedReading> timed = shown->Row(row)) {
            return timed->wallMs;
        }
        return std::nullopt;
    };
    const std::optional<std::int64_t> top = timeOf(TopRow());
    const std::optional<std::int64_t> current = timeOf(current_);

    model_->Show(rows, beginMs, endMs, at);
    executeDelayedItemsLayout();

    current_ = -1;
    if (current) {
        if (const std::int64_t row = rows->RowAt(*current); row < model_->Total()) {
            current_ = row;
        }
    }
    if (live && atEnd) {
        ScrollToRow(model_->Total());
    } else {
        ScrollToRow(top ? rows->RowAt(*top) : 0);
    }
}

std::int64_t CTrendTable::TopRow() const {
    return model_->First() + verticalScrollBar()->value();
}

std::int64_t CTrendTable::CurrentRow() const {
    return current_;
}

void CTrendTable::ScrollToRow(std::int64_t top) {
    placing_ = true;
    const int page = std::max(1, verticalScrollBar()->pageStep());
    top = std::clamp<std::int64_t>(top, 0, std::max<std::int64_t>(0, model_->Total() - 1));
    const std::int64_t first = model_->First();
    if (top < first + kEdgeRows || top + page > first + model_->rowCount() - kEdgeRows) {
        model_->MoveWindow(top - (CTrendTableModel::kWindowRows - page) / 2);
        if (model_->First() != first) {
            executeDelayedItemsLayout();
        }
    }
    const std::int64_t row = current_ - model_->First();
    const bool lost = model_->First() != first || !currentIndex().isValid();
    if (lost && row >= 0 && row < model_->rowCount()) {
        // Moved to without scrolling: the scroll position is set below.
        selectionModel()->setCurrentIndex(
            model_->index(static_cast<int>(row), currentColumn_),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    verticalScrollBar()->setValue(static_cast<int>(top - model_->First()));
    placing_ = false;
    ShowPlace();
}

void CTrendTable::ShowPlace() {
    // The view's bar ends where its last page begins; the range's bar ends as far before the
    // range's end.
    const std::int64_t last = model_->Total() - model_->rowCount() + verticalScrollBar()->maximum();
    barScale_ = static_cast<int>(last / std::numeric_limits<int>::max() + 1);
    const QSignalBlocker quiet(rangeBar_);
    rangeBar_->setRange(0, static_cast<int>(last / barScale_));
    rangeBar_->setPageStep(std::max(1, verticalScrollBar()->pageStep() / barScale_));
    rangeBar_->setValue(static_cast<int>(TopRow() / barScale_));
}

void CTrendTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Kept before the view scrolls to it, which may move the window.
    if (!placing_ && current.isValid()) {
        current_ = model_->First() + current.row();
        currentColumn_ = current.column();
    }
    QTableView::currentChanged(current, previous);
}

void CTrendTable::updateGeometries() {
    QTableView::updateGeometries();
    ShowPlace();
}

QModelIndex CTrendTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const bool toEnds =
        (action == MoveHome || action == MoveEnd) && (modifiers & Qt::ControlModifier) != 0;
    if (toEnds) {
        ScrollToRow(action == MoveHome ? 0 : model_->Total());
    } else if (current_ >= 0) {
        // A current row the window has left: the keys move on from it, as the view would.
        const std::int64_t row = current_ - model_->First();
        if (row < 0 || row >= model_->rowCount()) {
            ScrollToRow(current_);
        }
    }
    return QTableView::moveCursor(action, modifiers);
}

void CTrendTable::SetSeparator(char separator) {
    model_->SetSeparator(separator);
}
