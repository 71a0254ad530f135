// SPDX-License-Identifier: MIT
// Runs the tests under one QCoreApplication: the serial port's notifiers and a child program's
// output need its event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
