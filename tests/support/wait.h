// SPDX-License-Identifier: MIT
#pragma once
// Tests wait for real conditions with QTest::qWaitFor or QTRY_*; this is how long before they
// give up. Generous, because a loaded machine is slow; a test never asserts speed.

#include <QTest>

inline constexpr int kWaitMs = 10000;
