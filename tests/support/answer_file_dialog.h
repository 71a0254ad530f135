// SPDX-License-Identifier: MIT
#pragma once
// Answering a file dialog as a user does. The dialog settles on its own time: it is activated and
// its name field takes the focus from the event loop, and until then it may replace what is in
// that field (a file it selects writes its name there while the field has no focus). So the name
// is typed only once the field has the focus, and Enter is pressed only once the dialog would
// return exactly that file.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

// One step towards choosing `path` in `files`; true once Enter has been pressed and the dialog
// has closed. Called again until then (as WhenModal does): nothing is typed into a dialog that
// has not settled.
inline bool AnswerFileDialog(QFileDialog& files, const QString& path) {
    auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!files.isActiveWindow() || name == nullptr || name->window() != &files) {
        return false;
    }
    if (files.selectedFiles() != QStringList{path}) {
        name->setText(path);
        return false;  // checked again at the next step, after what the dialog does with it
    }
    // A question the dialog asks (replace the file?) runs in a loop of its own inside this call.
    QTest::keyClick(name, Qt::Key_Return);
    return !files.isVisible();
}
