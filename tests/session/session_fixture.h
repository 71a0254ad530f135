// SPDX-License-Identifier: MIT
#pragma once
// The meter session without a window: a real pseudo-terminal linked as port 1, and an observer
// that records what a front-end would be told.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "meter/reading_text.h"
#include "resources/control_ids.h"
#include "session/meter_session.h"
#include "tests/meter/test_frames.h"
#include "tests/support/pty.h"
#include "tests/support/session_log.h"
#include "tests/support/test_profile.h"
#include "tests/support/wait.h"
#include "tests/support/warning_recorder.h"

class MeterSessionTest : public ::testing::Test {
  protected:
    MeterSessionTest() { profile.UnplugPort(1); }

    // The session on port 1 with `settings`, its port opened as at start-up.
    void Start(const AppSettings& settings = AppSettings{}) {
        session = std::make_unique<CMeterSession>(port, log);
        session->UseSettings(settings);
        session->OpenPort(settings.port);
        session->ResetCycles();
    }
    std::unique_ptr<Pty> LinkedLine() {
        auto line = std::make_unique<Pty>();
        profile.LinkPort(1, line->SlavePath());
        return line;
    }
    // Runs the poll step until `done` holds, or a generous deadline passes.
    bool PollUntil(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                session->OnPollTick();
                return done();
            },
            kWaitMs);
    }
    // ... until `count` more frames were processed.
    bool PollFrames(std::size_t count) {
        const std::size_t target = log.readings.size() + count;
        return PollUntil([&] { return log.readings.size() >= target; });
    }
    ReadingTexts Expected(const Frame& frame) const {
        return BuildReadingTexts(ComputeReading(frame, session->Calibration()),
                                 session->Settings().separator);
    }

    TestProfile profile;
    CMeterPort port;
    SessionLog log;
    std::unique_ptr<CMeterSession> session;
};
