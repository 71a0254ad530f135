// SPDX-License-Identifier: MIT
#pragma once
// The application object: runs the main dialog modally; the program ends when it closes.

#include <QApplication>

#include "port/meter_port.h"

class CMeterApp : public QApplication {
    Q_OBJECT

  public:
    CMeterApp(int& argc, char** argv);

    // Always false: there is nothing to run once the dialog has closed.
    bool InitInstance();

  private:
    CMeterPort port_;  // created before the main window, outlives it
};
