// SPDX-License-Identifier: MIT
#include "app/meter_app.h"

#include "app/main_dialog.h"
#include "app/stop_signals.h"
#include "resources/control_ids.h"
#include "resources/resource_data.h"
#include "settings/profile_names.h"

CMeterApp::CMeterApp(int& argc, char** argv) : QApplication(argc, argv) {}

bool CMeterApp::InitInstance() {
    setOrganizationName(QString::fromLatin1(kProfileCompany));
    setWindowIcon(LoadResourceIcon(ResourceId::kAppIcon));
    // Lets a Wayland compositor match the window to the installed menu entry and its icon.
    setDesktopFileName(QStringLiteral(TOLVEX_APP_ID));
    QuitOnStopSignals(*this);
    CMeterDialog dialog(port_, history_);
    dialog.DoModal();
    return false;
}

// Compiled with this file, whose headers it shares, rather than on its own.
#include "moc_meter_app.cpp"  // NOLINT(bugprone-suspicious-include): the class's moc output
