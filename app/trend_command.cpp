// SPDX-License-Identifier: MIT
// The window menu's Trend entry: one trend window at a time, beside the dialog and not modal.

#include "app/main_dialog.h"

void CMeterDialog::OnTrend() {
    if (trendWindow_ == nullptr) {
        // A child of the dialog, so the dialog's modal loop lets it take input; a window of its
        // own all the same.
        trendWindow_ = new CTrendWindow(history_, settings.separator, this);
        trendWindow_->setAttribute(Qt::WA_DeleteOnClose);
        trendWindow_->setWindowIcon(icon);
    }
    trendWindow_->show();
    trendWindow_->raise();
    trendWindow_->activateWindow();
}
