// SPDX-License-Identifier: MIT
#pragma once
// Acting on a modal window (a message box, a file dialog) while the code that opened it waits in
// its own event loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

// Runs `act` on the active modal window once it accepts it (returns true); a window that is never
// accepted within the deadline is rejected so the test fails instead of hanging.
inline void WhenModal(const std::function<bool(QWidget*)>& act,
                      std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    auto* timer = new QTimer(qApp);
    auto started =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, started, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && act(modal)) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (std::chrono::steady_clock::now() - *started > deadline) {
            ADD_FAILURE() << "the expected modal window did not come";
            timer->stop();
            timer->deleteLater();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
        }
    });
    timer->start(10);
}
