// SPDX-License-Identifier: MIT
// Preloaded into the real tolvexusb (LD_PRELOAD) by the fault tests and the soak harness; the
// program itself is not changed. It writes one line per event to $TOLVEX_PROBE_LOG, each with one
// write(2), so the log is complete up to a SIGKILL and lines of two processes never interleave:
// "T <ns> <text>" for every label text the program sets and "S <ns>" once the main window has been
// shown and painted (CLOCK_MONOTONIC nanoseconds). Once shown, it clicks the button whose text is
// $TOLVEX_CLICK, as a user would; with $TOLVEX_PROBE_EXIT_ON_SHOWN set the process ends there.
// With $TOLVEX_PROBE_OPEN_TREND set it opens the trend window as a user does (Shift+F10, then T),
// and notes "W <ns>" when that window is first shown and "P <ns>" for every repaint of its chart;
// with $TOLVEX_PROBE_TREND_SPAN set it then picks that span ("Last 1 minute") in the window.
// With $TOLVEX_PROBE_TICK_MS set, a timer of that period notes "K <ns>" at each of its timeouts
// from the start on: a gap between two longer than the period is the event loop held up.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <string>

#include "tests/support/monotonic_clock.h"

namespace {

void Log(const std::string& line) {
    static const int fd = [] {
        const char* path = std::getenv("TOLVEX_PROBE_LOG");
        return path == nullptr ? -1 : ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }();
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
    }
}

void ClickNamedButton(const QString& wanted) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (auto* button : top->findChildren<QAbstractButton*>()) {
            if (button->text() == wanted && button->isEnabled()) {
                button->click();
                return;
            }
        }
    }
}

const QString kTrendTitle = QStringLiteral("TolvexUSB - Trend");

void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Shift+F10 on the focused control, then T in the menu once it is up.
void OpenTrendWindow() {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) {
        QTimer::singleShot(50, &OpenTrendWindow);
        return;
    }
    PressKey(focused, Qt::Key_F10, Qt::ShiftModifier, QString());
    auto* wait = new QTimer;
    QObject::connect(wait, &QTimer::timeout, wait, [wait] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            PressKey(menu, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
            wait->deleteLater();
        }
    });
    wait->start(20);
}

void PickTrendSpan() {
    const QString span = QString::fromLocal8Bit(qgetenv("TOLVEX_PROBE_TREND_SPAN"));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowTitle() == kTrendTitle) {
            for (auto* choice : top->findChildren<QComboBox*>()) {
                choice->setCurrentText(span);
            }
        }
    }
}

void OnShown() {
    Log("S " + std::to_string(NowNs()) + "\n");
    if (std::getenv("TOLVEX_PROBE_EXIT_ON_SHOWN") != nullptr) {
        ::_exit(0);
    }
    if (qEnvironmentVariableIsSet("TOLVEX_CLICK")) {
        ClickNamedButton(QString::fromLocal8Bit(qgetenv("TOLVEX_CLICK")));
    }
    if (qEnvironmentVariableIsSet("TOLVEX_PROBE_OPEN_TREND")) {
        OpenTrendWindow();
    }
}

class MainWindowShown : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->inherits("CTrendView")) {
            Log("P " + std::to_string(NowNs()) + "\n");
        }
        if (!trendShown_ && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed() && window->title() == kTrendTitle) {
                trendShown_ = true;
                if (qEnvironmentVariableIsSet("TOLVEX_PROBE_TREND_SPAN")) {
                    QTimer::singleShot(0, &PickTrendSpan);
                }
                Log("W " + std::to_string(NowNs()) + "\n");
            }
        }
        if (!done_ && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed() &&
                window->title() == QStringLiteral("TolvexUSB")) {
                done_ = true;
                // After the expose has been handled, that is after the first paint.
                QTimer::singleShot(0, &OnShown);
            }
        }
        return false;
    }

  private:
    bool done_ = false;
    bool trendShown_ = false;
};

void StartTickProbe() {
    bool ok = false;
    const int periodMs = qEnvironmentVariableIntValue("TOLVEX_PROBE_TICK_MS", &ok);
    if (!ok || periodMs <= 0) {
        return;
    }
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, [] { Log("K " + std::to_string(NowNs()) + "\n"); });
    timer->start(periodMs);
}

void InstallShownFilter() {
    QCoreApplication::instance()->installEventFilter(new MainWindowShown);
    StartTickProbe();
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
