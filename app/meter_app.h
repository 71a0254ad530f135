// SPDX-License-Identifier: MIT
#pragma once
// The application object: runs the main dialog modally; the program ends when it closes.

#include <QApplication>

#include "app/history_request.h"
#include "port/meter_port.h"

class CMeterApp : public QApplication {
    Q_OBJECT

  public:
    CMeterApp(int& argc, char** argv);

    // The store the command line chose, for the window to write.
    void SetHistoryRequest(const HistoryRequest& request) { history_ = request; }
    // Always false: there is nothing to run once the dialog has closed.
    bool InitInstance();

  private:
    CMeterPort port_;  // created before the main window, outlives it
    HistoryRequest history_;
};
