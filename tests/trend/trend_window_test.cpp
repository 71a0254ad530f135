// SPDX-License-Identifier: MIT
#include "trend/trend_window.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include "tests/support/test_profile.h"
#include "tests/support/when_modal.h"
#include "trend/trend_history.h"

namespace {

MeterReading Reading(std::int32_t millivolts, std::int32_t current, char currentLetter = 'A') {
    MeterReading r;
    r.voltageLetter = 'C';
    r.voltage = millivolts;
    r.voltageMark = '+';
    r.currentLetter = currentLetter;
    r.current = current;
    r.currentMark = '~';
    r.currentKnown = currentLetter >= 'A' && currentLetter <= 'D';
    return r;
}

// The series of the chart that draw on the axis titled `axisTitle`, with their points.
std::vector<QList<QPointF>> Drawn(const CTrendWindow& window, const QString& axisTitle) {
    std::vector<QList<QPointF>> drawn;
    for (QAbstractSeries* series : window.ChartView()->chart()->series()) {
        auto* line = qobject_cast<QLineSeries*>(series);
        bool onAxis = false;
        for (QAbstractAxis* axis : series->attachedAxes()) {
            onAxis = onAxis || axis->titleText() == axisTitle;
        }
        if (line != nullptr && onAxis && line->count() > 0) {
            drawn.push_back(line->points());
        }
    }
    return drawn;
}

class TrendWindowTest : public ::testing::Test {
  protected:
    // `seconds` of readings at the meter's pace ending `endAgoMs` before now.
    void AddRun(double seconds, std::int64_t endAgoMs, std::int32_t millivolts) {
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        const auto count = static_cast<int>(seconds * 1000 / 205);
        for (int i = count - 1; i >= 0; --i) {
            history.Add(now - endAgoMs - std::int64_t{205} * i,
                        Reading(millivolts + i % 3, 200 + i % 5));
        }
    }

    CTrendHistory history;
};

TEST_F(TrendWindowTest, ShowsTheHistoryWithAGapWhereTheMeterWasQuiet) {
    AddRun(30, 50000, 2650);  // 80 s to 50 s ago
    AddRun(20, 0, 12300);     // then quiet for 30 s, then the last 20 s
    CTrendWindow window(history, '.');
    window.SetSpanIndex(1);  // 10 minutes
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "TolvexUSB - Trend");

    std::vector<QList<QPointF>> volts;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        volts = Drawn(window, "voltage (V)");
        return volts.size() == 2;
    })) << volts.size();
    // Two runs, never a line across the quiet half minute (50 s to 20 s ago; x in minutes).
    for (const QList<QPointF>& run : volts) {
        for (qsizetype i = 1; i < run.size(); ++i) {
            EXPECT_FALSE(run[i - 1].x() < -50.0 / 60 && run[i].x() > -20.0 / 60)
                << run[i - 1].x() << " to " << run[i].x();
        }
    }
    EXPECT_NEAR(volts[0].front().x(), -80.0 / 60, 0.05);
    EXPECT_NEAR(volts[0].back().y(), 2.652, 0.003);
    EXPECT_NEAR(volts[1].back().x(), 0.0, 0.05);
    EXPECT_NEAR(volts[1].back().y(), 12.3, 0.003);
    EXPECT_EQ(Drawn(window, "current (A)").size(), 2u);
    // The summary counts what came since the window opened: nothing yet.
    EXPECT_EQ(window.VoltageStats().Count(), 0);
}

TEST_F(TrendWindowTest, SummarySinceOpenOrResetAndPauseFreezesOnlyTheView) {
    AddRun(5, 0, 1000);
    CTrendWindow window(history, ',');
    window.SetSpanIndex(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    history.Add(now, Reading(2658, 200));
    history.Add(now + 1, Reading(-5, 1234, 'C'));
    history.Add(now + 2, Reading(12345, 0, 'X'));  // no current value
    window.Refresh();
    EXPECT_EQ(window.VoltageStats().Count(), 3);
    EXPECT_EQ(window.CurrentStats().Count(), 2);
    // count, min, max, mean with the user's separator; (2.658 - 0.005 + 12.345) / 3
    EXPECT_EQ(window.SummaryText(0, 0), "3");
    EXPECT_EQ(window.SummaryText(0, 1), "-0,005");
    EXPECT_EQ(window.SummaryText(0, 2), "12,345");
    EXPECT_EQ(window.SummaryText(0, 3), "4,999");
    EXPECT_EQ(window.SummaryText(1, 1), "0,00200");
    EXPECT_EQ(window.SummaryText(1, 2), "0,1234");

    window.SetPaused(true);
    const auto before = Drawn(window, "voltage (V)");
    for (int i = 0; i < 20; ++i) {
        history.Add(now + 10 + i, Reading(5000, 300));
    }
    window.Refresh();
    EXPECT_EQ(Drawn(window, "voltage (V)"), before);
    EXPECT_EQ(window.SummaryText(0, 0), "3");      // the view, summary included, stands still
    EXPECT_EQ(window.VoltageStats().Count(), 23);  // while the counting goes on
    window.SetPaused(false);
    EXPECT_EQ(window.SummaryText(0, 0), "23");
    EXPECT_NE(Drawn(window, "voltage (V)"), before);

    window.ResetStats();
    EXPECT_EQ(window.SummaryText(0, 0), "0");
    EXPECT_EQ(window.SummaryText(0, 1), "-");
    history.Add(now + 40, Reading(7, 1));
    window.Refresh();
    EXPECT_EQ(window.SummaryText(0, 0), "1");
    EXPECT_EQ(window.SummaryText(0, 3), "0,007");
}

TEST_F(TrendWindowTest, SavesTheImageAndExportsTheHistory) {
    const std::int64_t start =
        QDateTime::fromString("2026-12-22T10:15:03.123", Qt::ISODateWithMs).toMSecsSinceEpoch();
    history.Add(start, Reading(2658, 200));
    history.Add(start + 205, Reading(26, 1000, 'C'));
    history.Add(start + 410, Reading(126250, 0, 'X'));
    CTrendWindow window(history, '.');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTemporaryDir dir;
    ASSERT_EQ(window.SaveImage(dir.filePath("trend.png")).toStdString(), "");
    const QImage image(dir.filePath("trend.png"));
    EXPECT_EQ(image.size(), window.ChartView()->size() * window.devicePixelRatio());

    ASSERT_EQ(window.ExportCsv(dir.filePath("trend.csv")).toStdString(), "");
    QFile csv(dir.filePath("trend.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().toStdString(),
              "time,voltage_V,current_A,voltage_mark,current_mark,voltage_range,current_range,"
              "input\n"
              "2026-12-22 10:15:03.123,2.658,0.00200,+,~,C,A,low\n"
              "2026-12-22 10:15:03.328,0.026,0.1000,+,~,C,C,low\n"
              "2026-12-22 10:15:03.533,126.250,,+,~,C,X,low\n");
    EXPECT_EQ(window.ExportCsv(dir.filePath("no/such/folder/trend.csv")).toStdString(),
              "No such file or directory");
    EXPECT_EQ(window.SaveImage(dir.filePath("no/such/folder/trend.png")).toStdString(),
              "No such file or directory");
}

// The file size limit of this process (ulimit -f) while it lives, with SIGXFSZ ignored as the
// programs do: a write past it fails as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

// A target that a save or an export cannot write: it must stay as it was, and the reason is told.
struct KeptTargetCase {
    const char* name;
    // Makes the target; false when this machine does not let the test make it.
    std::function<bool(const QByteArray& path)> make;
    bool sizeLimited;
    const char* reason;
};

void PrintTo(const KeptTargetCase& c, std::ostream* out) {
    *out << c.name;
}

const char kOldContent[] = "what the user had\n";

const KeptTargetCase kKeptTargets[] = {
    // As when the disk is full: the new file does not fit.
    {"OldFilePastTheSizeLimit",
     [](const QByteArray& path) {
         QFile old(QFile::decodeName(path));
         return old.open(QIODevice::WriteOnly) && old.write(kOldContent) == sizeof kOldContent - 1;
     },
     true, "File too large"},
    {"NamedPipeWithoutReader",
     [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; }, false,
     "Is a named pipe without a reader"},
    // The numbers of /dev/full; making a node needs root.
    {"DeviceNode",
     [](const QByteArray& path) {
         return ::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 7)) == 0;
     },
     false, "No space left on device"},
};

// The kind of file at `path` and, for a regular one, its content.
std::string Kept(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        return "nothing";
    }
    QFile file(QFile::decodeName(path));
    return std::to_string(info.st_mode & S_IFMT) + ": " +
           (S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly) ? file.readAll().toStdString()
                                                                    : std::string());
}

class KeptTargetTest : public TrendWindowTest,
                       public ::testing::WithParamInterface<KeptTargetCase> {};

TEST_P(KeptTargetTest, ASaveOrExportThatFailsLeavesTheTargetAsItWasAndSaysWhy) {
    history.Add(QDateTime::currentMSecsSinceEpoch(), Reading(2658, 200));
    CTrendWindow window(history, '.');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const TestProfile profile;
    const QString path = profile.WorkFile(QStringLiteral("target"));
    const QByteArray name = QFile::encodeName(path);
    if (!GetParam().make(name)) {
        GTEST_SKIP() << "cannot make it here: " << std::strerror(errno) << " (a node needs root)";
    }
    const std::string before = Kept(name);
    const std::function<QString()> writes[] = {
        [&] { return window.SaveImage(path); },
        [&] { return window.ExportCsv(path); },
    };
    for (const auto& write : writes) {
        QString reason;
        {
            std::optional<FileSizeLimit> limit;
            if (GetParam().sizeLimited) {
                limit.emplace(sizeof kOldContent);
            }
            reason = write();
        }
        EXPECT_EQ(reason.toStdString(), GetParam().reason);
        EXPECT_EQ(Kept(name), before);
        EXPECT_EQ(profile.WorkDirListing(), "target") << "a temporary file was left";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, KeptTargetTest, ::testing::ValuesIn(kKeptTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// Export CSV as a user does it, onto a named pipe that nobody reads: the window does not wait for
// a reader, the warning names the file and the reason, and the pipe stays a pipe.
TEST_F(TrendWindowTest, ExportOntoAPipeWithoutAReaderWarnsWithTheReason) {
    history.Add(QDateTime::currentMSecsSinceEpoch(), Reading(2658, 200));
    CTrendWindow window(history, '.');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const TestProfile profile;
    const QString path = profile.WorkFile(QStringLiteral("trend.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    QString warning;
    WhenModal([&](QWidget* modal) {
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            files->selectFile(path);
            // Later, from the event loop: accepting asks whether to replace the file, in a loop of
            // its own, which this check must be free to answer.
            QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            return false;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            return false;
        }
        if (box->text().contains(QLatin1String("already exists"))) {
            QMetaObject::invokeMethod(box->button(QMessageBox::Yes), &QAbstractButton::click,
                                      Qt::QueuedConnection);
            return false;
        }
        warning = box->text();
        box->accept();
        return true;
    });
    for (auto* button : window.findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Export CSV...")) {
            button->click();
        }
    }
    EXPECT_EQ(warning,
              QStringLiteral("Could not write %1: Is a named pipe without a reader.").arg(path));
    EXPECT_EQ(Kept(QFile::encodeName(path)), std::to_string(S_IFIFO) + ": ");
}

TEST_F(TrendWindowTest, EscapeClosesIt) {
    CTrendWindow window(history, '.');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
