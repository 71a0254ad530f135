// SPDX-License-Identifier: MIT
// The window and its history store: the store the profile or the command line chose, the History
// dialog that changes it, and the store's messages in a note that leaves the window working.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>

#include "app/history_dialog.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/stored_meter.h"
#include "tests/support/when_modal.h"
#include "trend/trend_window.h"

namespace fs = std::filesystem;

namespace {

// The energy totals the store keeps for its one meter; none before it has any.
std::optional<EnergyTotals> StoredEnergy(const std::string& path) {
    CHistoryStore store;
    if (!store.Open(path, CHistoryStore::Mode::kRead).ok()) {
        return std::nullopt;
    }
    const std::vector<StoredMeter> meters = store.Meters();
    return meters.size() == 1 ? store.ReadEnergy(meters[0].id) : std::nullopt;
}

class HistoryWindowTest : public MeterDialogTest {
  protected:
    void StartWith(const HistoryRequest& request) {
        port = std::make_unique<CMeterPort>(&warnings);
        dialog = std::make_unique<CMeterDialog>(*port, request);
        initResult = dialog->OnInitDialog();
    }
    // One frame on the line, shown, then a status tick that hands it to the store.
    void OneReading(const Pty& line, int n) {
        line.Write(NumberedFrame(n));
        ASSERT_TRUE(PollUntil([&] { return line.AllTaken(); }));
        dialog->OnStatusTick();
    }
};

TEST_F(HistoryWindowTest, TheDefaultStoreOrTheCommandLinesOrNone) {
    const std::string other = profile.WorkFile(QStringLiteral("other.sqlite")).toStdString();
    const struct {
        bool other, none;
        std::string path;
    } cases[] = {
        {false, false, profile.DefaultStore()},
        {true, false, other},
        {false, true, ""},
    };
    for (const auto& c : cases) {
        Pty line;
        profile.LinkPort(1, line.SlavePath());
        HistoryRequest request;
        request.none = c.none;
        if (c.other) {
            request.file = other;
        }
        StartWith(request);
        EXPECT_EQ(dialog->HistoryPath(), c.path);
        for (int n = 0; n < 3; ++n) {
            OneReading(line, n);
        }
        dialog.reset();
        if (!c.path.empty()) {
            std::string device;
            EXPECT_EQ(StoredVoltages(c.path, "port 1", &device), NumberedVoltages(3));
            EXPECT_EQ(device, profile.LinkPath(1).toStdString());
            fs::remove(c.path);
        }
    }
    EXPECT_FALSE(fs::exists(profile.DefaultStore()));
}

TEST_F(HistoryWindowTest, TheHistoryDialogSavesItsSectionAndTheStoreFollows) {
    const std::string other = profile.WorkFile(QStringLiteral("bench.sqlite")).toStdString();
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    Start();
    OneReading(line, 0);
    WhenModal([&](QWidget* modal) {
        auto* history = qobject_cast<CHistoryDialog*>(modal);
        if (history == nullptr) {
            return false;
        }
        EXPECT_TRUE(history->KeepBox()->isChecked());
        EXPECT_EQ(history->DaysField()->value(), 90);
        history->FileField()->setText(QString::fromStdString(other));
        history->DaysField()->setValue(30);
        history->NameField()->setText(QStringLiteral("bench"));
        history->accept();
        return true;
    });
    dialog->OnHistory();
    EXPECT_EQ(dialog->HistoryPath(), other);
    EXPECT_EQ(dialog->Store().RetentionDays(), 30);
    OneReading(line, 1);
    dialog.reset();
    EXPECT_EQ(StoredVoltages(profile.DefaultStore(), "port 1"), NumberedVoltages(1));
    EXPECT_EQ(StoredVoltages(other, "bench"), NumberedVoltages(1, 1));
    const std::string text = profile.ReadProfile();
    EXPECT_NE(
        text.find("[History]\nFile=" + other + "\nKeep=1\nMeterName=bench\nRetentionDays=30\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("[TolvexUSB]"), std::string::npos) << text;
}

// A folder where the store should be: said once in a note that is not modal, and the window
// measures on.
TEST_F(HistoryWindowTest, AStoreMessageIsANoteThatLeavesTheWindowWorking) {
    const std::string folder = profile.WorkFile(QStringLiteral("store")).toStdString();
    fs::create_directory(folder);
    profile.WriteProfile("[History]\nFile=" + folder + "\n");
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    Start();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    OneReading(line, 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dialog->OnStatusTick();
            return dialog->HistoryNote() != nullptr;
        },
        kWaitMs));
    QMessageBox* note = dialog->HistoryNote();
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(note->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Beside the window, not over its readings.
    EXPECT_FALSE(note->frameGeometry().intersects(dialog->frameGeometry()))
        << note->frameGeometry().y() << " " << dialog->frameGeometry().bottom();
    EXPECT_NE(note->text().toStdString().find("history store " + folder + " is a folder"),
              std::string::npos)
        << note->text().toStdString();
    for (int n = 1; n < 4; ++n) {
        OneReading(line, n);
        EXPECT_TRUE(Shows(NumberedFrameData(n)));
    }
    EXPECT_EQ(note->text().count(QStringLiteral("is a folder")), 1) << note->text().toStdString();
    EXPECT_TRUE(fs::is_directory(folder));
}

// Opened again on the same store, the live view shows the last run's readings at once, before the
// meter sends again.
TEST_F(HistoryWindowTest, TheLiveViewOpensWithTheLastRunsReadingsFromTheStore) {
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    StartWith({});
    ASSERT_TRUE(initResult);
    for (int n = 0; n < 5; ++n) {
        OneReading(line, n);
    }
    ASSERT_EQ(dialog->History().Size(), 5u);
    dialog.reset();

    StartWith({});
    ASSERT_TRUE(initResult);
    ASSERT_EQ(dialog->History().Size(), 5u) << "the kept hour begins with the store's readings";
    for (std::size_t i = 1; i < dialog->History().Size(); ++i) {
        EXPECT_GT(dialog->History().At(i).monotonicMs, dialog->History().At(i - 1).monotonicMs);
    }
    dialog->OnTrend();
    CTrendWindow* trend = dialog->TrendWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(trend));
    trend->SetSpanIndex(0);
    trend->Refresh();
    EXPECT_TRUE(trend->Chart().Traces().voltage.any) << "the last minute has the earlier run's";

    // The new run's readings follow them.
    OneReading(line, 5);
    EXPECT_EQ(dialog->History().Size(), 6u);
    EXPECT_GT(dialog->History().At(5).monotonicMs, dialog->History().At(4).monotonicMs);
}

// The meter's charge, energy and run time as kept in the store: shown under the trend window's
// summary, there again after a restart, and set to zero only when the user says so.
TEST_F(HistoryWindowTest, TheKeptTotalsOutliveARestartAndAreResetOnlyWhenAsked) {
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    const auto open = [&] {
        StartWith({});
        dialog->OnTrend();
        return dialog->TrendWindow();
    };
    // Frames at the meter's pace while the window's own timers run, until `done` holds.
    int sent = 0;
    const auto feedUntil = [&](const std::function<bool()>& done) {
        int& n = sent;
        auto next = std::chrono::steady_clock::now();
        return QTest::qWaitFor(
            [&] {
                if (std::chrono::steady_clock::now() >= next) {
                    line.Write(NumberedFrame(n++));
                    next += kFramePeriod;
                }
                return done();
            },
            2 * kWaitMs);
    };
    const QString zero = QStringLiteral("Kept: charge 0.000 mAh, energy 0.000 mWh over 0 s");

    CTrendWindow* trend = open();
    ASSERT_TRUE(initResult);
    ASSERT_EQ(trend->KeptTotalsText(), zero);
    ASSERT_TRUE(feedUntil([&] {
        trend->Refresh();
        return trend->KeptTotalsText().endsWith(QStringLiteral(" over 2 s"));
    })) << trend->KeptTotalsText().toStdString();
    // Nothing more comes; a status tick takes the totals of every frame sent into the store.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto totals = StoredEnergy(profile.DefaultStore());
            return totals && totals->readings == sent;
        },
        2 * kWaitMs));
    trend->Refresh();
    const QString kept = trend->KeptTotalsText();
    dialog.reset();

    trend = open();
    EXPECT_EQ(trend->KeptTotalsText(), kept) << "back from the store";

    QPushButton* reset = nullptr;
    for (auto* button : trend->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Reset totals...")) {
            reset = button;
        }
    }
    ASSERT_NE(reset, nullptr);
    ASSERT_EQ(reset->text(), QStringLiteral("Reset totals..."));
    // Asked first: No keeps them.
    WhenModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr) {
            return false;
        }
        box->button(QMessageBox::No)->click();
        return true;
    });
    reset->click();
    EXPECT_EQ(trend->KeptTotalsText(), kept);
    WhenModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr) {
            return false;
        }
        box->button(QMessageBox::Yes)->click();
        return true;
    });
    reset->click();
    EXPECT_EQ(trend->KeptTotalsText(), zero);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto totals = StoredEnergy(profile.DefaultStore());
            return totals && totals->readings == 0;
        },
        2 * kWaitMs))
        << "the store takes the zeros at the next status tick";
    dialog.reset();
    EXPECT_EQ(open()->KeptTotalsText(), zero);
}

}  // namespace
