// SPDX-License-Identifier: MIT
#include "trend/trend_table_model.h"

#include <algorithm>
#include <string>

#include "energy/power_summary.h"
#include "meter/reading_si.h"
#include "trend/clock_axis.h"
#include "trend/trend_rows.h"

namespace {

constexpr const char* kTitles[CTrendTableModel::kColumns] = {
    "Time", "Voltage (V)", "", "Current (A)", "", "Power", "Ranges"};
constexpr const char* kTips[CTrendTableModel::kColumns] = {
    "Local time of the reading",
    "Signed by its mark",
    "The voltage's mark: steady positive, steady negative or alternating",
    "Signed by its mark; empty where the current range has no value",
    "The current's mark",
    "Voltage times current: W where both are steady, VA where either alternates",
    "The voltage and current range letters, and the current input",
};

// A range letter is a raw byte of the frame: shown as it is where it is printable.
QString Letter(char letter) {
    const auto byte = static_cast<unsigned char>(letter);
    return byte > 0x20 && byte < 0x7f ? QString(QLatin1Char(letter))
                                      : QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0'));
}

QString Number(const ExactValue& value, char separator) {
    std::string text = FormatExact(value);
    std::replace(text.begin(), text.end(), '.', separator);
    return QString::fromStdString(text);
}

}  // namespace

CTrendTableModel::CTrendTableModel(char separator, QObject* parent)
    : QAbstractTableModel(parent), separator_(separator) {}

void CTrendTableModel::Show(ITrendRows* rows, std::int64_t beginMs, std::int64_t endMs, Stamp at) {
    beginResetModel();
    rows_ = rows;
    first_ = 0;
    if (rows_ != nullptr) {
        rows_->Select(beginMs, endMs, at);
    }
    endResetModel();
}

void CTrendTableModel::SetSeparator(char separator) {
    separator_ = separator;
    if (rowCount() > 0) {
        emit dataChanged(index(0, kVoltage), index(rowCount() - 1, kPower), {Qt::DisplayRole});
    }
}

std::int64_t CTrendTableModel::Total() const {
    return rows_ == nullptr ? 0 : rows_->Count();
}

void CTrendTableModel::MoveWindow(std::int64_t first) {
    first = std::clamp<std::int64_t>(first, 0, std::max<std::int64_t>(0, Total() - kWindowRows));
    if (first == first_) {
        return;
    }
    beginResetModel();
    first_ = first;
    endResetModel();
}

int CTrendTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>(std::min<std::int64_t>(Total() - first_, kWindowRows));
}

int CTrendTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString CTrendTableModel::Text(std::int64_t row, int column) const {
    if (rows_ == nullptr) {
        return {};
    }
    const std::optional<TimedReading> timed = rows_->Row(row);
    if (!timed) {
        return {};
    }
    const MeterReading& reading = timed->reading;
    switch (column) {
        case kTime:
            return QString::fromStdString(LocalTimeText(timed->wallMs));
        case kVoltage:
            return Number(ToSiUnits(reading).volts, separator_);
        case kVoltageMark:
            return QString(QLatin1Char(reading.voltageMark));
        case kCurrent:
            if (const std::optional<ExactValue> amperes = ToSiUnits(reading).amperes) {
                return Number(*amperes, separator_);
            }
            return {};
        case kCurrentMark:
            return reading.currentKnown ? QString(QLatin1Char(reading.currentMark)) : QString();
        case kPower:
            if (const std::optional<ExactPower> power = ExactPowerOf(reading)) {
                return Number(power->value, separator_) + QLatin1Char(' ') +
                       QString::fromLatin1(PowerUnit(power->kind));
            }
            return {};
        case kRanges:
            return QStringLiteral("%1, %2 %3")
                .arg(Letter(reading.voltageLetter), Letter(reading.currentLetter),
                     reading.highCurrent ? QStringLiteral("high") : QStringLiteral("low"));
        default:
            return {};
    }
}

QVariant CTrendTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return Text(first_ + index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        const bool number =
            index.column() == kVoltage || index.column() == kCurrent || index.column() == kPower;
        return QVariant::fromValue(
            Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return {};
}

QVariant CTrendTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::fromLatin1(kTitles[section]);
    }
    if (role == Qt::ToolTipRole) {
        return QString::fromLatin1(kTips[section]);
    }
    return {};
}
