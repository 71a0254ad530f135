// SPDX-License-Identifier: MIT
#include "app/session_controls.h"

#include <QMessageBox>
#include <QPushButton>

#include "resources/control_ids.h"

// Carries the session's reports to dialog controls looked up by id, which keeps widget calls out
// of the session. It holds only a reference to the controls, so they must outlive it. Most reports
// return at once, but a warning blocks in a modal box until the user closes it.
void CSessionControls::SetControlText(int id, const std::string& text) {
    const QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    // Setting the same text again would repaint the control for nothing.
    if (controls_.Text(id) != shown) {
        controls_.SetText(id, shown);
    }
}

void CSessionControls::EnableControl(int id, bool enabled) {
    controls_.Control(id)->setEnabled(enabled);
}

void CSessionControls::MakeDefaultButton(int id) {
    auto* button = controls_.As<QPushButton>(id);
    button->setFocus();
    button->setDefault(true);
}

void CSessionControls::RedrawNow(int id) {
    controls_.Control(id)->repaint();
}

void CSessionControls::ShowPortState(PortState /*state*/, const std::string& notReadyReason) {
    if (QWidget* label = controls_.Control(ControlId::kPortStatus)) {
        // An empty reason clears the tooltip, so an old explanation does not linger.
        label->setToolTip(QString::fromLocal8Bit(notReadyReason.c_str()));
    }
}

void CSessionControls::ShowRecordFailure(const std::string& failure) {
    // The file name is UTF-8, as Options stores it.
    controls_.Control(ControlId::kStartRecord)->setToolTip(QString::fromStdString(failure));
}

void CSessionControls::ShowWarning(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Warning!"), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.exec();
}
