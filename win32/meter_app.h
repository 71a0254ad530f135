// SPDX-License-Identifier: MIT
#pragma once
// The Windows application: one global object that runs the main dialog and ends the process when
// it closes. The meter port is its member, so it outlives the dialog.

#include "port/meter_port.h"

class CMeterApp {
  public:
    // Common controls, then the main dialog, modally; false whatever the dialog returned, so the
    // program ends as soon as it closes.
    bool InitInstance();

  private:
    CMeterPort port_;
};

extern CMeterApp theApp;
