// SPDX-License-Identifier: MIT
// The floor the program's cost is compared with: a bare dialog of the same title with the same two
// timers (100 ms and 1200 ms) and no work in them.

#include <QApplication>
#include <QDialog>
#include <QTimerEvent>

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
    QApplication app(argc, argv);
    IdleDialog dialog;
    return dialog.exec();
}
