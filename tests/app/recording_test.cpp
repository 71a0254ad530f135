// SPDX-License-Identifier: MIT
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "recording/record_file.h"
#include "tests/app/dialog_fixture.h"

namespace {

namespace Id = ControlId;

class RecordingTest : public MeterDialogTest {
  protected:
    void StartWithPeriod(int period) {
        profile.WriteProfile("[TolvexUSB]\nPeriod=" + std::to_string(period) + "\n");
        Start();
    }
    std::string FileText() const {
        QFile f(profile.WorkFile("VArecord.txt"));
        f.open(QIODevice::ReadOnly);
        return f.readAll().toStdString();
    }
    // The file without its header (which ends at the first empty line).
    std::string Lines() const {
        const std::string text = FileText();
        const std::size_t end = text.find("\n\n");
        return end == std::string::npos ? std::string() : text.substr(end + 2);
    }
    bool Enabled(int id) const { return dialog->Control(id)->isEnabled(); }
    bool IsDefault(int id) const {
        return qobject_cast<QPushButton*>(dialog->Control(id))->isDefault();
    }
};

struct PeriodCase {
    int period;
    std::vector<int> writtenTicks;  // of ticks 1..7 after Start
};

void PrintTo(const PeriodCase& c, std::ostream* out) {
    auto& os = *out;
    os << "period " << c.period;
}

class RecordPeriodTest : public RecordingTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(RecordPeriodTest, WritesTheLatestLineOnDueTicksWithFreshData) {
    StartWithPeriod(GetParam().period);
    dialog->StartRecord();
    ASSERT_TRUE(dialog->Session().Recording());

    std::string expected;
    int due = 0;
    for (int tick = 1; tick <= 7; ++tick) {
        // Two frames per tick window: the line of the later one counts.
        dialog->Session().ProcessFrame(SampleFrame(false, tick));
        dialog->Session().ProcessFrame(SampleFrame(tick % 2 == 0, tick + 1));
        const std::string line = dialog->Session().RecordLine();
        dialog->OnStatusTick();
        const auto& w = GetParam().writtenTicks;
        if (std::find(w.begin(), w.end(), tick) != w.end()) {
            expected += line;
            ++due;
        }
        EXPECT_EQ(Lines(), expected) << "after tick " << tick;
        EXPECT_EQ(Text(Id::kRecordCount), QString::number(due)) << "after tick " << tick;
    }
}

INSTANTIATE_TEST_SUITE_P(Periods, RecordPeriodTest,
                         ::testing::Values(PeriodCase{1, {1, 2, 3, 4, 5, 6, 7}},
                                           PeriodCase{3, {1, 4, 7}},
                                           PeriodCase{-1, {1, 2, 3, 4, 5, 6, 7}}));

TEST_F(RecordingTest, WithoutDataTheCountRisesButNoLineIsWritten) {
    StartWithPeriod(2);
    dialog->StartRecord();
    for (int tick = 1; tick <= 5; ++tick) {
        dialog->OnStatusTick();
    }
    EXPECT_EQ(Text(Id::kRecordCount), "3");
    EXPECT_EQ(Lines(), "");
    EXPECT_EQ(FileText().substr(0, 7), "Start: ");
}

TEST_F(RecordingTest, HeaderCarriesTheLocalStartTimeAndPeriod) {
    StartWithPeriod(7);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    dialog->StartRecord();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const QString text = QString::fromStdString(FileText());
    const QRegularExpression header(QStringLiteral(
        "^Start: (\\d{4}\\.\\d{2}\\.\\d{2} - \\d{2}:\\d{2}:\\d{2})\nPeriod: 7 sec\n\n$"));
    const QRegularExpressionMatch m = header.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    const QDateTime shown =
        QDateTime::fromString(m.captured(1), QStringLiteral("yyyy.MM.dd - HH:mm:ss"));
    EXPECT_GE(shown, before.addMSecs(-before.time().msec()));
    EXPECT_LE(shown, after);
}

TEST_F(RecordingTest, StartAgainTruncatesAndWritesANewHeader) {
    StartWithPeriod(1);
    dialog->StartRecord();
    dialog->Session().ProcessFrame(SampleFrame());
    dialog->OnStatusTick();
    dialog->OnStatusTick();
    ASSERT_NE(Lines(), "");
    dialog->StopRecord();
    EXPECT_EQ(Text(Id::kRecordCount), "2");  // kept after Stop

    dialog->StartRecord();
    EXPECT_EQ(Lines(), "");
    EXPECT_EQ(FileText().rfind("Start: ", 0), 0u);
    EXPECT_EQ(Text(Id::kRecordCount), "2");  // until the first due tick
    dialog->OnStatusTick();
    EXPECT_EQ(Text(Id::kRecordCount), "1");
    EXPECT_EQ(Lines(), "");  // no fresh frame in that window
}

TEST_F(RecordingTest, ButtonsAndDefaultButtonFollowTheRecording) {
    Start();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_FALSE(Enabled(Id::kStopRecord));

    dialog->StartRecord();
    EXPECT_TRUE(Enabled(Id::kStopRecord));
    EXPECT_TRUE(IsDefault(Id::kStopRecord));
    EXPECT_EQ(QApplication::focusWidget(), dialog->Control(Id::kStopRecord));
    EXPECT_FALSE(Enabled(Id::kStartRecord));
    EXPECT_FALSE(Enabled(Id::kOptions));

    // Enter stops, and Enter again starts a new recording.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dialog->Session().Recording());
    EXPECT_TRUE(Enabled(Id::kStartRecord));
    EXPECT_TRUE(IsDefault(Id::kStartRecord));
    EXPECT_FALSE(IsDefault(Id::kStopRecord));
    EXPECT_EQ(QApplication::focusWidget(), dialog->Control(Id::kStartRecord));
    EXPECT_FALSE(Enabled(Id::kStopRecord));
    EXPECT_TRUE(Enabled(Id::kOptions));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dialog->Session().Recording());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(RecordingTest, AFileThatCannotBeCreatedChangesNothing) {
    profile.WriteProfile("[TolvexUSB]\nFileName=no/such/folder/rec.txt\n");
    Start();
    dialog->StartRecord();
    EXPECT_FALSE(dialog->Session().Recording());
    EXPECT_TRUE(Enabled(Id::kStartRecord));
    EXPECT_FALSE(Enabled(Id::kStopRecord));
    EXPECT_TRUE(Enabled(Id::kOptions));
}

TEST_F(RecordingTest, ClosingWhileRecordingKeepsEveryLineAndReleasesTheFile) {
    StartWithPeriod(1);
    dialog->StartRecord();
    std::string expected;
    for (int tick = 0; tick < 3; ++tick) {
        dialog->Session().ProcessFrame(SampleFrame(false, tick));
        expected += dialog->Session().RecordLine();
        dialog->OnStatusTick();
    }
    CRecordFile other;
    EXPECT_FALSE(other.Create(profile.WorkFile("VArecord.txt").toStdString()));

    dialog->done(QDialog::Accepted);
    EXPECT_FALSE(dialog->TimersRunning());
    EXPECT_EQ(Lines(), expected);
    EXPECT_TRUE(other.Create(profile.WorkFile("VArecord.txt").toStdString()));
}

}  // namespace
