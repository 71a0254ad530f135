// SPDX-License-Identifier: MIT
#include "app/port_warnings.h"

#include <QMessageBox>

void CMessageBoxWarnings::ShowWarning(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Warning!"), text, QMessageBox::Ok);
    box.exec();
}
