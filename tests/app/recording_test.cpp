// SPDX-License-Identifier: MIT
#include <QFile>
#include <QTest>

#include "app/options_dialog.h"
#include "recording/record_file.h"
#include "tests/app/dialog_fixture.h"

namespace {

namespace Id = ControlId;

// Checks recording from both ends: the buttons, focus and tooltip in the dialog, and the bytes of
// the record file on disk. Most tests wait for no timer: they feed a frame with ProcessFrame() and
// then call OnStatusTick(), which writes the line. With Period=1 each such pair gives one line.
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
        // For "H\n\n1\n" the search gives 1 and substr(3) leaves "1\n". Without an empty line the
        // result is empty, the same as for a header with no lines after it.
        const std::size_t end = text.find("\n\n");
        return end == std::string::npos ? std::string() : text.substr(end + 2);
    }
    bool Enabled(int id) const { return dialog->Control(id)->isEnabled(); }
    bool IsDefault(int id) const {
        return qobject_cast<QPushButton*>(dialog->Control(id))->isDefault();
    }
};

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
    EXPECT_FALSE(dialog->Presenter().Recording());
    EXPECT_TRUE(Enabled(Id::kStartRecord));
    EXPECT_TRUE(IsDefault(Id::kStartRecord));
    EXPECT_FALSE(IsDefault(Id::kStopRecord));
    EXPECT_EQ(QApplication::focusWidget(), dialog->Control(Id::kStartRecord));
    EXPECT_FALSE(Enabled(Id::kStopRecord));
    EXPECT_TRUE(Enabled(Id::kOptions));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dialog->Presenter().Recording());
    EXPECT_TRUE(dialog->isVisible());
}

// As a user meets it: record, Stop, and one Enter too many; the recording just made is kept.
TEST_F(RecordingTest, ASecondStartByEnterKeepsTheFirstRecordingAsTheBackup) {
    StartWithPeriod(1);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    Click(dialog->Control(Id::kStartRecord));
    dialog->Session().ProcessFrame(SampleFrame());
    dialog->OnStatusTick();
    const std::string first = FileText();
    ASSERT_NE(Lines(), "");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Stop, the default button
    ASSERT_FALSE(dialog->Presenter().Recording());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Start, the default now
    ASSERT_TRUE(dialog->Presenter().Recording());
    EXPECT_EQ(Lines(), "") << "created anew, as always";
    QFile backup(profile.WorkFile("VArecord.txt.bak"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll().toStdString(), first);
    EXPECT_EQ(dialog->Control(Id::kStartRecord)->toolTip(), "");
}

TEST_F(RecordingTest, AFileThatCannotBeCreatedChangesNothingButTheTooltip) {
    profile.WriteProfile("[TolvexUSB]\nFileName=/nonexistent/dir/rec.txt\n");
    Start();
    dialog->StartRecord();
    EXPECT_FALSE(dialog->Presenter().Recording());
    EXPECT_TRUE(Enabled(Id::kStartRecord));
    EXPECT_FALSE(Enabled(Id::kStopRecord));
    EXPECT_TRUE(Enabled(Id::kOptions));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box";
    EXPECT_EQ(dialog->Control(Id::kStartRecord)->toolTip(),
              "Could not create /nonexistent/dir/rec.txt: No such file or directory.");

    // Until the next Start: one that succeeds takes the reason away.
    WhenModal([](QWidget* w) {
        auto* options = qobject_cast<COptionsDialog*>(w);
        if (options == nullptr) {
            return false;
        }
        SetEdit(options->Control(Id::kFileName), "rec.txt");
        Click(options->Control(Id::kOk));
        return true;
    });
    dialog->OnOptions();
    ASSERT_EQ(dialog->Presenter().Settings().fileName, "rec.txt");
    dialog->StartRecord();
    EXPECT_TRUE(dialog->Presenter().Recording());
    EXPECT_EQ(dialog->Control(Id::kStartRecord)->toolTip(), "");
}

TEST_F(RecordingTest, ClosingWhileRecordingKeepsEveryLineAndReleasesTheFile) {
    StartWithPeriod(1);
    dialog->StartRecord();
    std::string expected;
    for (int tick = 0; tick < 3; ++tick) {
        dialog->Session().ProcessFrame(SampleFrame(false, tick));
        // Collects the line that the session holds for this frame; the tick after it writes the
        // same line, so the file must equal the sum of all three.
        expected += dialog->Session().RecordLine();
        dialog->OnStatusTick();
    }
    CRecordFile other;
    // While the dialog records, a second CRecordFile cannot take the same path. The same call
    // succeeds at the end, once done() has released the file.
    EXPECT_FALSE(other.Create(profile.WorkFile("VArecord.txt").toStdString()));

    dialog->done(QDialog::Accepted);
    EXPECT_FALSE(dialog->TimersRunning());
    // Read before the last Create(), which would start the file anew and drop the lines.
    EXPECT_EQ(Lines(), expected);
    EXPECT_TRUE(other.Create(profile.WorkFile("VArecord.txt").toStdString()));
}

}  // namespace
