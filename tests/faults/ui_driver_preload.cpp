// SPDX-License-Identifier: MIT
// Preloaded into the real tolvexusb by the fault tests (LD_PRELOAD). Once the main window has been
// shown it clicks the button whose text is $TOLVEX_CLICK, as a user would, and it appends every
// label text the program sets to $TOLVEX_TEXT_LOG, one write per line, so the log survives a
// SIGKILL up to the last text.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

namespace {

void LogText(const QString& text) {
    static const int fd = [] {
        const char* path = std::getenv("TOLVEX_TEXT_LOG");
        return path == nullptr ? -1 : ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }();
    if (fd >= 0) {
        const QByteArray line = text.toLatin1() + '\n';
        [[maybe_unused]] const ssize_t n = ::write(fd, line.constData(), line.size());
    }
}

void ClickNamedButton() {
    const QString wanted = QString::fromLocal8Bit(qgetenv("TOLVEX_CLICK"));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (auto* button : top->findChildren<QAbstractButton*>()) {
            if (button->text() == wanted && button->isEnabled()) {
                button->click();
                return;
            }
        }
    }
}

class ClickWhenShown : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed() &&
                window->title() == QStringLiteral("TolvexUSB")) {
                done_ = true;
                QTimer::singleShot(0, &ClickNamedButton);
            }
        }
        return false;
    }

  private:
    bool done_ = false;
};

void InstallShownFilter() {
    if (qEnvironmentVariableIsSet("TOLVEX_CLICK")) {
        QCoreApplication::instance()->installEventFilter(new ClickWhenShown);
    }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallShownFilter)

void QLabel::setText(const QString& text) {
    using SetText = void (*)(QLabel*, const QString&);
    static const auto real =
        reinterpret_cast<SetText>(dlsym(RTLD_NEXT, "_ZN6QLabel7setTextERK7QString"));
    real(this, text);
    LogText(text);
}
