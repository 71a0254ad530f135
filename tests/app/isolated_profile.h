// SPDX-License-Identifier: MIT
#pragma once
// The old names of the shared test helpers, for the tests that have not moved to tests/support
// yet; goes when they have.

#include <chrono>

#include "tests/support/pty.h"
#include "tests/support/test_profile.h"
#include "tests/support/wait.h"

using IsolatedProfile = TestProfile;
using MeterLine = Pty;

template <typename Predicate>
bool SpinUntil(Predicate done, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return QTest::qWaitFor(done, static_cast<int>(deadline.count()));
}
