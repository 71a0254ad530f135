// SPDX-License-Identifier: MIT
// Preloaded into the program under measurement (LD_PRELOAD): notes the time of every label text
// change and of the first time the main window is shown, without changing the program. Writes one
// line per event to $TOLVEX_PROBE_LOG: "T <ns> <text>" and "S <ns>" (CLOCK_MONOTONIC).
// With TOLVEX_PROBE_EXIT_ON_SHOWN set, the process ends as soon as the window has been shown.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

long long NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int LogFd() {
    static const int fd = [] {
        const char* path = std::getenv("TOLVEX_PROBE_LOG");
        return path == nullptr ? -1 : ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }();
    return fd;
}

void Log(const std::string& line) {
    if (LogFd() >= 0) {
        // One write per line, so lines from one process never interleave.
        [[maybe_unused]] const ssize_t n = ::write(LogFd(), line.data(), line.size());
    }
}

class FirstPaintLogger : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed() &&
                window->title() == QStringLiteral("TolvexUSB")) {
                done_ = true;
                // After the expose has been handled, that is after the first paint.
                QTimer::singleShot(0, [] {
                    Log("S " + std::to_string(NowNs()) + "\n");
                    if (std::getenv("TOLVEX_PROBE_EXIT_ON_SHOWN") != nullptr) {
                        ::_exit(0);
                    }
                });
            }
        }
        return false;
    }

  private:
    bool done_ = false;
};

void InstallShownFilter() {
    QCoreApplication::instance()->installEventFilter(new FirstPaintLogger);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallShownFilter)

// The program's own call to QLabel::setText lands here first; the real one does the work.
void QLabel::setText(const QString& text) {
    using SetText = void (*)(QLabel*, const QString&);
    static const auto real =
        reinterpret_cast<SetText>(dlsym(RTLD_NEXT, "_ZN6QLabel7setTextERK7QString"));
    real(this, text);
    Log("T " + std::to_string(NowNs()) + " " + text.toStdString() + "\n");
}
