// SPDX-License-Identifier: MIT
#include "win32/meter_app.h"

#include <windows.h>

#include <commctrl.h>

#include "win32/main_dialog.h"

CMeterApp theApp;

bool CMeterApp::InitInstance() {
    // The platform's dialog look: the common controls (tooltips among them) in their visual
    // style, which the manifest asks for.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;
    ::InitCommonControlsEx(&controls);
    // The profile's company key (settings/profile_names.h) is part of the registry key's path.
    CMeterDialog dialog(port_);
    dialog.DoModal(nullptr);
    return false;
}
