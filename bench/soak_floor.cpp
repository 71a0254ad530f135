// SPDX-License-Identifier: MIT
// The floor the program's cost is compared with: a bare dialog of the same title with the same two
// timers (100 ms and 1200 ms) and no work in them.

#include <QApplication>
#include <QDialog>
#include <QTimerEvent>

#include "app/qt_start_notices.h"

namespace {

class IdleDialog : public QDialog {
  public:
    IdleDialog() {
        setWindowTitle(QStringLiteral("TolvexUSB"));
        startTimer(100);
        startTimer(1200);
    }

  protected:
    void timerEvent(QTimerEvent* event) override { event->accept(); }
};

}  // namespace

int main(int argc, char** argv) {
    // As quiet as the program it stands beside.
    DropRuntimeFolderNotice();
    QApplication app(argc, argv);
    IdleDialog dialog;
    return dialog.exec();
}
