// SPDX-License-Identifier: MIT
#include "app/meter_app.h"

int main(int argc, char** argv) {
    CMeterApp app(argc, argv);
    app.InitInstance();
    return 0;
}
