// SPDX-License-Identifier: MIT
// TolvexUSB for Windows: a GUI program without a console; it takes no command-line options.

#include <windows.h>

#include "win32/meter_app.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    theApp.InitInstance();
    return 0;
}
