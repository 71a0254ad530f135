// SPDX-License-Identifier: MIT
#include "trend/trend_window.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <iterator>

#include "meter/reading_si.h"
#include "trend/png_file.h"
#include "trend/trend_chart.h"
#include "trend/trend_csv.h"
#include "trend/trend_history.h"
#include "trend/trend_placement.h"
#include "trend/trend_traces.h"

namespace {

// What the view can show. A longer span moves less per second (a pixel column of the 10-minute
// view is most of a second, of the hour five seconds), so it is drawn less often.
struct TrendSpan {
    const char* text;
    std::int64_t spanMs;
    int redrawMs;
};

constexpr TrendSpan kSpans[] = {
    {"Last 1 minute", 60000, 500},
    {"Last 10 minutes", 600000, 3000},
    {"Last 60 minutes", 3600000, 5000},
};

constexpr const char* kSummaryColumns[] = {"count", "min", "max", "mean"};
constexpr const char* kSummaryRows[] = {"Voltage (V)", "Current (A)"};
const QString kTitle = QStringLiteral("TolvexUSB - Trend");

QString CannotWriteText(const QString& path, const QString& reason) {
    return QStringLiteral("Could not write %1: %2.").arg(path, reason);
}

}  // namespace

CTrendWindow::CTrendWindow(const CTrendHistory& history, char separator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      history_(history),
      separator_(separator),
      seen_(history.Added()),
      span_(new QComboBox),
      pause_(new QPushButton(QStringLiteral("Pause"))),
      view_(new QChartView),
      refresh_(new QTimer(this)) {
    setWindowTitle(kTitle);

    for (const TrendSpan& span : kSpans) {
        span_->addItem(QString::fromLatin1(span.text));
    }
    span_->setCurrentIndex(spanIndex_);
    connect(span_, &QComboBox::currentIndexChanged, this, &CTrendWindow::SetSpanIndex);
    pause_->setCheckable(true);
    connect(pause_, &QPushButton::toggled, this, &CTrendWindow::SetPaused);
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    connect(reset, &QPushButton::clicked, this, &CTrendWindow::ResetStats);
    auto* saveImage = new QPushButton(QStringLiteral("Save image..."));
    connect(saveImage, &QPushButton::clicked, this, &CTrendWindow::AskSaveImage);
    auto* exportCsv = new QPushButton(QStringLiteral("Export CSV..."));
    connect(exportCsv, &QPushButton::clicked, this, &CTrendWindow::AskExportCsv);

    auto* bar = new QHBoxLayout;
    bar->addWidget(span_);
    bar->addWidget(pause_);
    bar->addWidget(reset);
    bar->addStretch();
    bar->addWidget(saveImage);
    bar->addWidget(exportCsv);

    chart_ = std::make_unique<CTrendChart>(view_->chart());
    // Small enough to fit beside the main window on a small screen.
    view_->setMinimumSize(480, 280);

    auto* summary = new QGridLayout;
    for (int column = 0; column < 4; ++column) {
        summary->addWidget(new QLabel(QString::fromLatin1(kSummaryColumns[column])), 0, column + 1,
                           Qt::AlignRight);
    }
    for (int row = 0; row < 2; ++row) {
        summary->addWidget(new QLabel(QString::fromLatin1(kSummaryRows[row])), row + 1, 0);
        for (int column = 0; column < 4; ++column) {
            summary_[row][column] = new QLabel;
            summary->addWidget(summary_[row][column], row + 1, column + 1, Qt::AlignRight);
        }
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    layout->addLayout(summary);
    resize(960, 600);

    connect(refresh_, &QTimer::timeout, this, &CTrendWindow::Refresh);
    SetSpanIndex(spanIndex_);
    if (parent != nullptr) {
        PlaceBeside(*parent->window());
    }
}

void CTrendWindow::PlaceBeside(const QWidget& main) {
    // Not shown yet, this window has no frame of its own; the main window's is the best guess.
    const QSize frame = main.frameGeometry().size() - main.size();
    const QRect placed = TrendWindowFrame(main.frameGeometry(), main.screen()->availableGeometry(),
                                          size() + frame, minimumSizeHint() + frame);
    resize(placed.size() - frame);
    move(placed.topLeft());
}

CTrendWindow::~CTrendWindow() = default;

void CTrendWindow::SetSpanIndex(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kSpans))) {
        return;
    }
    spanIndex_ = index;
    if (span_->currentIndex() != index) {
        span_->setCurrentIndex(index);
    }
    refresh_->start(kSpans[index].redrawMs);
    Refresh();
}

void CTrendWindow::SetPaused(bool paused) {
    paused_ = paused;
    if (pause_->isChecked() != paused) {
        pause_->setChecked(paused);
    }
    Refresh();
}

void CTrendWindow::ResetStats() {
    stats_.Reset();
    seen_ = history_.Added();
    ShowSummary();
}

void CTrendWindow::Refresh() {
    TakeNewSamples();
    // Paused, or nobody can see it: the summary keeps counting, the view stays as it is.
    if (paused_ || !isVisible() || isMinimized()) {
        return;
    }
    Redraw();
    ShowSummary();
}

void CTrendWindow::TakeNewSamples() {
    for (std::size_t i = history_.IndexOf(seen_); i < history_.Size(); ++i) {
        stats_.Add(history_.At(i).reading);
    }
    seen_ = history_.Added();
}

void CTrendWindow::Redraw() {
    const TrendSpan& span = kSpans[spanIndex_];
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // Columns two pixels wide look the same and halve the points the chart has to draw.
    const int columns = std::max(1, static_cast<int>(view_->chart()->plotArea().width() / 2));
    const TimeAxis& axis = TimeAxisFor(span.spanMs);
    // Series and axes change one after the other; the view paints once, with all of it.
    view_->setUpdatesEnabled(false);
    chart_->Show(RecentTraces(history_, now, span.spanMs, columns),
                 -static_cast<double>(span.spanMs) / axis.unitMs, 0.0,
                 QString::fromLatin1(axis.title));
    // New axis ranges change the layout; done now, it is in the same paint rather than the next.
    view_->chart()->layout()->activate();
    view_->setUpdatesEnabled(true);
}

QString CTrendWindow::SummaryText(int row, int column) const {
    return summary_[row][column]->text();
}

void CTrendWindow::ShowSummary() {
    const CValueStats* stats[] = {&stats_.Voltage(), &stats_.Current()};
    for (int row = 0; row < 2; ++row) {
        const auto text = [this](const std::optional<ExactValue>& v) {
            QString t = v ? QString::fromStdString(FormatExact(*v)) : QStringLiteral("-");
            return t.replace(QLatin1Char('.'), QLatin1Char(separator_));
        };
        const QString texts[] = {QString::number(stats[row]->Count()), text(stats[row]->Min()),
                                 text(stats[row]->Max()), text(stats[row]->Mean())};
        for (int column = 0; column < 4; ++column) {
            if (summary_[row][column]->text() != texts[column]) {
                summary_[row][column]->setText(texts[column]);
            }
        }
    }
}

QString CTrendWindow::SaveImage(const QString& path) {
    return SavePng(view_->grab().toImage(), path);
}

QString CTrendWindow::ExportCsv(const QString& path) const {
    return ExportTrendCsv(history_, path);
}

void CTrendWindow::AskSaveImage() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save image"),
                                                      QStringLiteral("trend.png"),
                                                      QStringLiteral("PNG images (*.png)"));
    if (path.isEmpty()) {
        return;
    }
    if (const QString reason = SaveImage(path); !reason.isEmpty()) {
        QMessageBox::warning(this, kTitle, CannotWriteText(path, reason));
    }
}

void CTrendWindow::AskExportCsv() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"),
                                                      QStringLiteral("trend.csv"),
                                                      QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    if (const QString reason = ExportCsv(path); !reason.isEmpty()) {
        QMessageBox::warning(this, kTitle, CannotWriteText(path, reason));
    }
}

void CTrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // What came before shows at once, not at the next redraw.
    QTimer::singleShot(0, this, &CTrendWindow::Refresh);
}

void CTrendWindow::keyPressEvent(QKeyEvent* event) {
    // This window only; the main window's Escape ends the program.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
