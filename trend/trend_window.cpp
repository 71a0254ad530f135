// SPDX-License-Identifier: MIT
#include "trend/trend_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QWheelEvent>

#include "trend/chart_colors.h"
#include "trend/meter_bar.h"
#include "trend/png_file.h"
#include "trend/store_traces.h"
#include "trend/trend_alarms.h"
#include "trend/trend_chart.h"
#include "trend/trend_csv.h"
#include "trend/trend_history.h"
#include "trend/trend_image.h"
#include "trend/trend_placement.h"
#include "trend/trend_table.h"
#include "trend/trend_totals.h"
#include "trend/trend_traces.h"
#include "trend/trend_view.h"

namespace {

constexpr const char* kSummaryFigures[kSummaryColumns] = {"count", "min", "max", "mean"};
// Wider than any count or value the summary shows.
const QString kWidestSummaryValue = QStringLiteral("-00000,0000");
const QString kTitle = QStringLiteral("TolvexUSB - Trend");
// The chart's smallest size in lines of the window's font: room for the legend, the time axis and
// every tick label of the value axes apart, as each is a line high.
constexpr QSize kChartLines(18, 16);
// Long enough to be read, short enough not to be taken for the present state.
constexpr int kNoteMs = 8000;
// A wheel notch or a key zooms by this much; an arrow key pans by a quarter of the view.
constexpr double kZoomStep = 1.25;
constexpr double kPanStep = 0.25;
// The span the window opens with: the last 10 minutes.
constexpr int kFirstSpan = 1;

QString CannotWriteText(const QString& path, const QString& reason) {
    return QStringLiteral("Could not write %1: %2.").arg(path, reason);
}

// `label` showing `text`, set only when it changes: a new text lays the window out again.
// "Charge ..., energy ...\nover 3 s": the run time on a line of its own.
std::string TwoLines(std::string text) {
    if (const std::size_t over = text.find(" over "); over != std::string::npos) {
        text[over] = '\n';
    }
    return text;
}

void Put(QLabel& label, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (label.text() != shown) {
        label.setText(shown);
    }
}

}  // namespace

CTrendWindow::CTrendWindow(const CTrendHistory& history, char separator, QWidget* parent,
                           const IClock& clock)
    : QWidget(parent, Qt::Window),
      history_(history),
      model_(history, clock, separator, kFirstSpan),
      span_(new QComboBox),
      pause_(new QPushButton(QStringLiteral("Pause"))),
      power_(new QCheckBox(QStringLiteral("Power"))),
      tableShown_(new QPushButton(QStringLiteral("&Table"))),
      live_(new QPushButton(QStringLiteral("Live"))),
      acknowledge_(new QPushButton(QStringLiteral("Acknowledge"))),
      meters_(new CTrendMeterBar(model_, clock)),
      view_(new CTrendView(separator)),
      table_(new CTrendTable(history, separator)),
      content_(new QWidget),
      coverage_(new QLabel),
      totals_(new QLabel),
      keptTotals_(new QLabel),
      resetKeptTotals_(new QPushButton(QStringLiteral("Reset totals..."))),
      cursor_(new QLabel),
      pausedLabel_(new QLabel),
      note_(new QLabel),
      emptyView_(new QLabel(QStringLiteral("No readings in view"))),
      noteExpiry_(new QTimer(this)),
      refresh_(new QTimer(this)) {
    setWindowTitle(kTitle);

    for (const TrendSpan& span : TrendSpans()) {
        span_->addItem(QString::fromLatin1(span.text));
    }
    span_->setCurrentIndex(model_.SpanIndex());
    connect(span_, &QComboBox::currentIndexChanged, this, &CTrendWindow::SetSpanIndex);
    pause_->setCheckable(true);
    connect(pause_, &QPushButton::toggled, this, &CTrendWindow::SetPaused);
    power_->setToolTip(
        QStringLiteral("Draw the power as well, on an axis of its own: in W where both channels "
                       "are steady, in VA where either alternates"));
    connect(power_, &QCheckBox::toggled, this, &CTrendWindow::SetPowerShown);
    tableShown_->setCheckable(true);
    tableShown_->setToolTip(
        QStringLiteral("The readings in view as a table, in the chart's place"));
    connect(tableShown_, &QPushButton::toggled, this, &CTrendWindow::SetTableShown);
    live_->setToolTip(QStringLiteral("Follow the present again, in the span chosen"));
    live_->setEnabled(false);
    connect(live_, &QPushButton::clicked, this, &CTrendWindow::GoLive);
    acknowledge_->setToolTip(QStringLiteral("Acknowledge the alarms that stand"));
    acknowledge_->hide();  // until there are limits
    connect(acknowledge_, &QPushButton::clicked, this, &CTrendWindow::AcknowledgeAlarms);
    // The wheel zooms about the pointer, a drag pans.
    view_->installEventFilter(this);
    // The cursor's readout follows the pointer, buttons up or down.
    view_->setMouseTracking(true);
    auto* reset = new QPushButton(QStringLiteral("Reset summary"));
    reset->setToolTip(
        QStringLiteral("Start the count, min, max and mean below again from now; "
                       "the chart and the kept readings stay as they are"));
    connect(reset, &QPushButton::clicked, this, &CTrendWindow::ResetStats);
    auto* saveImage = new QPushButton(QStringLiteral("Save image..."));
    connect(saveImage, &QPushButton::clicked, this, &CTrendWindow::AskSaveImage);
    auto* exportCsv = new QPushButton(QStringLiteral("Export CSV..."));
    // A comma chosen in Options would collide with the field separator.
    exportCsv->setToolTip(
        QStringLiteral("Write the kept readings as a table for a spreadsheet, with '.' as the "
                       "decimal point whatever the separator in Options: ',' separates the "
                       "fields of a CSV"));
    connect(exportCsv, &QPushButton::clicked, this, &CTrendWindow::AskExportCsv);
    QFont bold = pausedLabel_->font();
    bold.setBold(true);
    pausedLabel_->setFont(bold);
    // Neither a long note nor the paused text ever widens the window.
    for (QLabel* label : {pausedLabel_, note_}) {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->hide();
    }
    // The note's place stays when it goes, so the buttons beside it never move.
    QSizePolicy notePolicy = note_->sizePolicy();
    notePolicy.setRetainSizeWhenHidden(true);
    note_->setSizePolicy(notePolicy);
    note_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    noteExpiry_->setSingleShot(true);
    connect(noteExpiry_, &QTimer::timeout, note_, &QLabel::hide);

    // What changes the view on top, what writes it out at the bottom: split in two rows, neither
    // makes the window wider than the main window leaves room for on a 1280-pixel screen.
    auto* bar = new QHBoxLayout;
    bar->addWidget(span_);
    bar->addWidget(pause_);
    bar->addWidget(power_);
    bar->addWidget(reset);
    bar->addStretch();
    auto* output = new QHBoxLayout;
    // Beside the readings it brings back; the row above sets how narrow the window can be.
    output->addWidget(live_);
    // Down here, where there is room: one more button above would widen the window.
    output->addWidget(tableShown_);
    output->addWidget(acknowledge_);
    output->addWidget(note_, 1);
    output->addWidget(saveImage);
    output->addWidget(exportCsv);

    // Room for the axes' labels apart at the window's font, and no more: where room is short, a
    // smaller chart beside the readings beats a larger one over them, and the buttons above it
    // set how narrow the window can be.
    const int line = fontMetrics().height();
    view_->setMinimumSize(kChartLines.width() * line, kChartLines.height() * line);
    table_->setMinimumSize(view_->minimumSize());
    table_->hide();

    // A channel to a column with its count, min, max and mean under it: the four values side by
    // side would set the window's narrowest width at a large font. What the summary covers has a
    // line of its own, as its longer form ("since Reset at ...") is wider than the columns; its
    // longest ("..., more than the last 10 minutes in view") wraps rather than widen the window.
    // Sizes are in the window's font, which the labels take once they are in it.
    auto* summary = new QGridLayout;
    coverage_->setWordWrap(true);
    summary->addWidget(coverage_, 0, 0, 1, kSummaryRows + 2);
    for (int figure = 0; figure < kSummaryColumns; ++figure) {
        summary->addWidget(new QLabel(QString::fromLatin1(kSummaryFigures[figure])), figure + 2, 0);
    }
    const int valueWidth = fontMetrics().horizontalAdvance(kWidestSummaryValue);
    for (int channel = 0; channel < kSummaryRows; ++channel) {
        // As wide as in its widest unit from the start, so that the first values never widen the
        // window.
        auto* title = new QLabel;
        title->setMinimumWidth(std::max(
            valueWidth, fontMetrics().horizontalAdvance(
                            QString::fromStdString(SummaryRowTitle(channel, PrefixFor(0.0))))));
        title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        summaryTitles_[channel] = title;
        summary->addWidget(title, 1, channel + 1);
        for (int figure = 0; figure < kSummaryColumns; ++figure) {
            auto* value = new QLabel;
            // Of a fixed size, room for any value: a label that may change size lays out the
            // whole window again at each new text.
            value->setFixedSize(valueWidth, fontMetrics().height());
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            summary_[channel][figure] = value;
            summary->addWidget(value, figure + 2, channel + 1, Qt::AlignRight);
        }
    }
    // Two digits between the columns, so that their titles never run together; the columns keep
    // together at the left when the window is wider.
    summary->setHorizontalSpacing(2 * fontMetrics().horizontalAdvance(QLatin1Char('0')));
    summary->setColumnStretch(kSummaryRows + 1, 1);
    // Two lines, broken where the run time starts, rather than a line that wraps: a wrapping line
    // makes the window's height depend on its width, and it would scroll where it need not.
    summary->addWidget(totals_, kSummaryColumns + 2, 0, 1, kSummaryRows + 2);
    // The totals kept for the meter, which a restart keeps and only the user sets to zero.
    resetKeptTotals_->setToolTip(
        QStringLiteral("Set the meter's kept charge, energy and run time to zero"));
    connect(resetKeptTotals_, &QPushButton::clicked, this, [this] {
        const auto answer = QMessageBox::question(
            this, kTitle,
            QStringLiteral("Set the kept charge, energy and run time of this meter to zero?"));
        if (answer == QMessageBox::Yes) {
            ResetKeptTotals();
        }
    });
    keptTotals_->hide();  // until there are totals to show
    resetKeptTotals_->hide();
    auto* kept = new QHBoxLayout;
    kept->addWidget(keptTotals_);
    kept->addWidget(resetKeptTotals_, 0, Qt::AlignTop);
    kept->addStretch(1);
    summary->addLayout(kept, kSummaryColumns + 3, 0, 1, kSummaryRows + 2);

    auto* layout = new QVBoxLayout(content_);
    connect(meters_, &CTrendMeterBar::Changed, this, &CTrendWindow::ShowMeter);
    layout->addWidget(meters_);
    layout->addLayout(bar);
    layout->addWidget(pausedLabel_);
    // Over the middle of the chart, in the chart's text colour, letting the mouse through.
    emptyView_->setAlignment(Qt::AlignCenter);
    emptyView_->setForegroundRole(QPalette::Text);
    emptyView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* plot = new QGridLayout;
    plot->addWidget(view_, 0, 0);
    plot->addWidget(table_, 0, 0);
    plot->addWidget(emptyView_, 0, 0);
    layout->addLayout(plot, 1);
    // A line high whether it says anything or not, so the chart never moves when it does.
    cursor_->setFixedHeight(fontMetrics().height());
    cursor_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(cursor_);
    emptyView_->raise();
    layout->addLayout(summary);
    layout->addLayout(output);
    // What the controls need is the window's smallest size. Only on a screen smaller than that
    // does it scroll, rather than squeeze them over each other or reach past the screen's edge.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes from control to control as before
    scroll->setWidgetResizable(true);
    scroll->setWidget(content_);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->addWidget(scroll);
    resize(960, 600);

    WriteSummary();
    connect(refresh_, &QTimer::timeout, this, &CTrendWindow::Refresh);
    SetSpanIndex(model_.SpanIndex());
    ensurePolished();
    FitToContent();
}

void CTrendWindow::FitToContent() {
    setMinimumSize(NeededSize());
    if (parentWidget() != nullptr) {
        PlaceBeside(*parentWidget()->window());
    }
}

void CTrendWindow::PlaceBeside(const QWidget& main) {
    // Not shown yet, this window has no frame of its own; the main window's is the best guess.
    const QSize frame = main.frameGeometry().size() - main.size();
    const auto frameFor = [&](QSize smallest) {
        return TrendWindowFrame(main.frameGeometry(), main.screen()->availableGeometry(),
                                size().expandedTo(smallest) + frame, smallest + frame);
    };
    QSize smallest = NeededSize();
    QRect placed = frameFor(smallest);
    // On a screen too low even for that, it scrolls up and down, and needs a scroll bar's width
    // more so as not to scroll across too.
    if (placed.height() - frame.height() < smallest.height()) {
        smallest.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        placed = frameFor(smallest);
    }
    const QSize inside = placed.size() - frame;
    setMinimumSize(smallest.boundedTo(inside));
    resize(inside);
    move(placed.topLeft());
}

CTrendWindow::~CTrendWindow() = default;

QSize CTrendWindow::NeededSize() const {
    // Measured afresh, nested layouts included: a text set before the window is first shown
    // leaves the sizes its layout keeps as they were.
    content_->layout()->invalidate();
    content_->layout()->activate();
    return content_->minimumSizeHint();
}

const CTrendChart& CTrendWindow::Chart() const {
    return view_->Chart();
}

void CTrendWindow::SetSpanIndex(int index) {
    if (!model_.SetSpanIndex(index)) {
        return;
    }
    live_->setEnabled(false);
    if (span_->currentIndex() != index) {
        span_->setCurrentIndex(index);
    }
    refresh_->start(model_.Span().redrawMs);
    Refresh();
}

void CTrendWindow::SetPaused(bool paused) {
    model_.SetPaused(paused);
    if (pause_->isChecked() != paused) {
        pause_->setChecked(paused);
    }
    pause_->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    if (paused) {
        pausedLabel_->setText(QString::fromStdString(model_.PausedText()));
    }
    pausedLabel_->setVisible(paused);
    Refresh();
}

void CTrendWindow::ResetStats() {
    model_.ResetSummary();
    WriteSummary();
}

void CTrendWindow::SetSeparator(char separator) {
    model_.SetSeparator(separator);
    view_->SetSeparator(separator);
    table_->SetSeparator(separator);
    // What the view shows, paused or not, again.
    ShowInChart(Chart().Traces());
    WriteSummary();
}

void CTrendWindow::Refresh() {
    // Nobody can see it minimized or hidden: the summary keeps counting, the view stays as it is.
    const bool shown = isVisible() && !isMinimized();
    const int columns = shown ? Columns() : 1;
    if (const std::optional<TrendTraces> traces = model_.Refresh(shown, columns)) {
        ShowInChart(*traces);
        WriteSummary();
    }
}

void CTrendWindow::ShowInChart(const TrendTraces& traces) {
    // Painted once, after this, over the plot area alone unless an axis changed.
    view_->SetAlarms(model_.AlarmMarks());
    if (const ITrendAlarms* alarms = model_.Alarms()) {
        acknowledge_->setEnabled(alarms->AnyUnacknowledged());
    }
    view_->Show(traces, model_.TimeScale(), model_.Style());
    const TrendTraces& shown = Chart().Traces();
    emptyView_->setVisible(
        !shown.voltage.any && !shown.current.any &&
        !(shown.compared && (shown.compared->voltage.any || shown.compared->current.any)));
    FollowInTable();
}

QString CTrendWindow::SummaryText(int row, int column) const {
    return summary_[row][column]->text();
}

QString CTrendWindow::SummaryTitle(int row) const {
    return summaryTitles_[row]->text();
}

QString CTrendWindow::CoverageText() const {
    return coverage_->text();
}

QString CTrendWindow::CursorText() const {
    return cursor_->text();
}

QString CTrendWindow::TotalsText() const {
    return QString(totals_->text()).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void CTrendWindow::SetPowerShown(bool shown) {
    model_.SetPowerShown(shown);
    view_->SetPowerShown(shown);
    if (power_->isChecked() != shown) {
        power_->setChecked(shown);
    }
    // Drawn at once, paused or not: what the view shows gains or loses its power trace.
    if (const std::optional<TrendTraces> traces = model_.Redraw(Columns())) {
        ShowInChart(*traces);
    }
}

void CTrendWindow::SetTableShown(bool shown) {
    if (tableShown_->isChecked() != shown) {
        tableShown_->setChecked(shown);
    }
    view_->setVisible(!shown);
    table_->setVisible(shown);
    FollowInTable();
    if (shown) {
        table_->setFocus();
    }
}

void CTrendWindow::FollowInTable() {
    if (!table_->isVisibleTo(this)) {
        return;
    }
    const TrendRange range = model_.RangeInView();
    table_->Follow(range.beginMs, range.endMs, model_.Now(), model_.ByWallTime(), model_.Live());
}

QString CTrendWindow::SetHistory(const QString& path) {
    model_.SetStore(nullptr);
    table_->SetStore(nullptr);
    store_.reset();
    QString reason;
    if (!path.isEmpty()) {
        auto store = std::make_unique<CStoreTraces>();
        const StoreStatus status = store->Open(QFile::encodeName(path).toStdString());
        if (store->IsOpen()) {
            store_ = std::move(store);
            model_.SetStore(store_.get());
            table_->SetStore(store_.get());
        } else {
            reason = QString::fromStdString(status.message);
        }
    }
    meters_->UseStore(store_.get());
    Refresh();
    return reason;
}

void CTrendWindow::SetAlarms(ITrendAlarms* alarms) {
    meters_->Meters().SetOwnAlarms(alarms);
    acknowledge_->setVisible(alarms != nullptr && meters_->Meters().OwnShown());
    // Not shown yet, it is placed again with the room the new button takes; once shown, where the
    // user put it stays.
    if (!isVisible()) {
        FitToContent();
    }
    Refresh();
}

void CTrendWindow::SetKeptTotals(ITrendTotals* totals) {
    kept_ = totals;
    ShowKeptTotals();
    if (!isVisible()) {
        FitToContent();
    }
}

QString CTrendWindow::KeptTotalsText() const {
    return keptTotals_->isVisibleTo(this)
               ? QString(keptTotals_->text()).replace(QLatin1Char('\n'), QLatin1Char(' '))
               : QString();
}

void CTrendWindow::ResetKeptTotals() {
    if (kept_ != nullptr) {
        kept_->ResetKeptTotals();
        ShowKeptTotals();
    }
}

void CTrendWindow::ShowKeptTotals() {
    // Only the own meter's totals are the window's to show and reset.
    const bool shown = kept_ != nullptr && meters_->Meters().OwnShown();
    keptTotals_->setVisible(shown);
    resetKeptTotals_->setVisible(shown);
    if (shown) {
        Put(*keptTotals_,
            TwoLines("Kept: " + EnergyTotalsText(kept_->KeptTotals(), model_.Separator())));
    }
}

void CTrendWindow::SetOwnMeter(std::function<MeterIdentity()> own) {
    meters_->SetOwnMeter(std::move(own));
}

void CTrendWindow::ShowMeter() {
    // Only the own meter's alarms are the window's to acknowledge.
    acknowledge_->setVisible(model_.Alarms() != nullptr && meters_->Meters().OwnShown());
    Redraw();
    WriteSummary();
}

void CTrendWindow::AcknowledgeAlarms() {
    if (ITrendAlarms* alarms = model_.Alarms()) {
        alarms->AcknowledgeAll();
    }
    acknowledge_->setEnabled(false);
}

void CTrendWindow::Redraw() {
    live_->setEnabled(!model_.Live());
    if (!model_.Paused()) {
        Refresh();
    } else if (const std::optional<TrendTraces> traces = model_.Redraw(Columns())) {
        ShowInChart(*traces);
        model_.SummarizeView();
        WriteSummary();
    }
}

void CTrendWindow::Zoom(double factor, double anchor) {
    model_.Zoom(factor, anchor);
    Redraw();
}

void CTrendWindow::Pan(double share) {
    model_.Pan(share);
    Redraw();
}

void CTrendWindow::GoLive() {
    model_.GoLive();
    Redraw();
}

double CTrendWindow::ShareAt(double x) {
    const QRectF plot = view_->PlotArea();
    return plot.width() > 0 ? (x - plot.left()) / plot.width() : 0.5;
}

bool CTrendWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const int notches = wheel->angleDelta().y() / 120;
            if (notches != 0) {
                Zoom(std::pow(kZoomStep, -notches), ShareAt(wheel->position().x()));
            }
            return true;
        }
        case QEvent::MouseButtonPress:
            dragFrom_ = static_cast<QMouseEvent*>(event)->position().x();
            return true;
        case QEvent::MouseMove:
            cursor_->setText(QString::fromStdString(
                model_.CursorText(ShareAt(static_cast<QMouseEvent*>(event)->position().x()))));
            if (dragFrom_) {
                const double x = static_cast<QMouseEvent*>(event)->position().x();
                // The readings follow the pointer: dragging right shows earlier ones.
                Pan(ShareAt(*dragFrom_) - ShareAt(x));
                dragFrom_ = x;
            }
            return dragFrom_.has_value();
        case QEvent::MouseButtonRelease:
            dragFrom_.reset();
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

int CTrendWindow::Columns() const {
    // Columns two pixels wide look the same and halve the points the chart has to draw.
    return std::max(1, static_cast<int>(view_->PlotArea().width() / 2));
}

QString CTrendWindow::PausedText() const {
    return pausedLabel_->isVisible() ? pausedLabel_->text() : QString();
}

QString CTrendWindow::NoteText() const {
    return note_->isVisible() ? note_->text() : QString();
}

QString CTrendWindow::EmptyViewText() const {
    return emptyView_->isVisible() ? emptyView_->text() : QString();
}

void CTrendWindow::WriteSummary() {
    const TrendSummaryTexts& summary = model_.Summary();
    for (int row = 0; row < kSummaryRows; ++row) {
        Put(*summaryTitles_[row], summary.titles[row]);
        for (int column = 0; column < kSummaryColumns; ++column) {
            Put(*summary_[row][column], summary.values[row][column]);
        }
    }
    Put(*coverage_, summary.coverage);
    Put(*totals_, TwoLines(summary.totals));
    ShowKeptTotals();
}

QString CTrendWindow::SaveImage(const QString& path) {
    // What the view shows (stood still when paused), at a size that does not depend on the
    // window's, with clock times and a title that says when.
    TrendImage image;
    const TrendImageSpan shown = model_.ImageSpan(image.size.width() / 2);
    image.title = TrendImageTitle(shown.beginWallMs, shown.endWallMs);
    // A file on its own says whose readings it shows; with two meters, the legend does.
    if (!model_.MeterName().empty() && !shown.traces.compared) {
        image.title += QStringLiteral(", ") + QString::fromStdString(model_.MeterName());
    }
    image.separator = model_.Separator();
    image.colors = ChartColorsFor(palette());
    image.style = model_.Style();
    image.power = model_.PowerShown();
    return SavePng(RenderTrendImage(image, shown.traces,
                                    shown.time ? *shown.time
                                               : ClockTimeAxis(shown.beginWallMs, shown.endWallMs)),
                   path);
}

QString CTrendWindow::ExportCsv(const QString& path) const {
    // The range in view: from the store where there is one, from the kept hour otherwise.
    const TrendRange range = model_.RangeInView();
    if (store_) {
        return ExportStoreCsv(*store_, range.beginMs, range.endMs, path);
    }
    return ExportTrendCsv(history_, path, range.beginMs, range.endMs);
}

QString CTrendWindow::DefaultFileName(std::int64_t nowMs, const char* extension) {
    return QStringLiteral("trend-%1.%2")
        .arg(QDateTime::fromMSecsSinceEpoch(nowMs).toString(QStringLiteral("yyyy-MM-dd-HHmm")),
             QString::fromLatin1(extension));
}

void CTrendWindow::ShowNote(const QString& note) {
    note_->setText(note);
    note_->show();
    noteExpiry_->start(kNoteMs);
}

void CTrendWindow::AskSaveImage() {
    AskAndWrite(QStringLiteral("Save image"), "png", QStringLiteral("PNG images (*.png)"),
                QStringLiteral("Saved %1"),
                [this](const QString& path) { return SaveImage(path); });
}

void CTrendWindow::AskExportCsv() {
    AskAndWrite(QStringLiteral("Export CSV"), "csv", QStringLiteral("CSV files (*.csv)"),
                QStringLiteral("Exported %1"),
                [this](const QString& path) { return ExportCsv(path); });
}

void CTrendWindow::AskAndWrite(const QString& caption, const char* extension, const QString& filter,
                               const QString& done,
                               const std::function<QString(const QString&)>& write) {
    const QString path = QFileDialog::getSaveFileName(
        this, caption, DefaultFileName(WallMs(model_.Now()), extension), filter);
    if (path.isEmpty()) {
        return;
    }
    if (const QString reason = write(path); !reason.isEmpty()) {
        QMessageBox::warning(this, kTitle, CannotWriteText(path, reason));
        return;
    }
    ShowNote(done.arg(QFileInfo(path).fileName()));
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
    const struct {
        int key;
        std::function<void()> act;
    } keys[] = {
        {Qt::Key_Plus, [this] { Zoom(1 / kZoomStep); }},
        {Qt::Key_Equal, [this] { Zoom(1 / kZoomStep); }},
        {Qt::Key_Minus, [this] { Zoom(kZoomStep); }},
        {Qt::Key_Left, [this] { Pan(-kPanStep); }},
        {Qt::Key_Right, [this] { Pan(kPanStep); }},
        {Qt::Key_Home,
         [this] {
             model_.Home();
             Redraw();
         }},
        {Qt::Key_End,
         [this] {
             model_.End();
             Redraw();
         }},
    };
    for (const auto& k : keys) {
        if (event->key() == k.key) {
            k.act();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Compiled with this file, whose headers it shares, rather than on its own.
#include "moc_trend_window.cpp"  // NOLINT(bugprone-suspicious-include): the class's moc output
