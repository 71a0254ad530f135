// SPDX-License-Identifier: MIT
#include "app/port_warnings.h"

#include <QMessageBox>

// Shows each warning in its own box and returns only once the user closes it.
void CMessageBoxWarnings::ShowWarning(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Warning!"), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.exec();
}
