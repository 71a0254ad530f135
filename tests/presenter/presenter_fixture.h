// SPDX-License-Identifier: MIT
#pragma once
// The main window's presenter on a meter line in memory, a window that records what it is asked,
// settings in memory and a fresh working folder: no pseudo-terminal and no Qt, so the same cases
// run on Linux and under Wine.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "meter/reading_text.h"
#include "presenter/main_presenter.h"
#include "resources/control_ids.h"
#include "tests/meter/test_frames.h"
#include "tests/support/memory_byte_source.h"
#include "tests/support/memory_profile.h"
#include "tests/support/view_log.h"
#include "tests/support/work_folder.h"

// A record file is held without sharing on Windows: read it there only once it is closed.
#ifdef _WIN32
inline constexpr bool kReadableWhileRecording = false;
#else
inline constexpr bool kReadableWhileRecording = true;
#endif

class PresenterTest : public ::testing::Test {
  protected:
    // The window on port `settings.port` with `settings`, started as at start-up; the meter is
    // plugged in at port 1 unless `plugged` says otherwise.
    void Start(const AppSettings& settings = AppSettings{}, bool plugged = true) {
        if (plugged) {
            line.Plug(1);
        }
        profile.Store(settings);
        presenter = std::make_unique<CMainPresenter>(view, profile, line, clock);
        initResult = presenter->OnInitDialog();
    }
    CMeterSession& Session() { return presenter->Session(); }
    // The meter sends `frames`; the poll ticks take them in.
    void Send(const std::vector<Frame>& frames) {
        for (const Frame& frame : frames) {
            line.Write(OnWire(frame));
        }
        while (line.Pending() > 0) {
            presenter->OnTimer(kPollTimerId);
        }
    }
    ReadingTexts Expected(const Frame& frame) const {
        return BuildReadingTexts(ComputeReading(frame, presenter->Session().Calibration()),
                                 presenter->Settings().separator);
    }
    std::string FileText(const std::string& name = "VArecord.txt") const {
        std::ifstream in(work.File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The file without its header (which ends at the first empty line).
    std::string Lines() const {
        const std::string text = FileText();
        const std::size_t end = text.find("\n\n");
        return end == std::string::npos ? std::string() : text.substr(end + 2);
    }

    WorkFolder work;
    CMemoryByteSource line;
    CSettableClock clock{std::chrono::system_clock::now()};
    ViewLog view;
    MemoryProfile profile;
    std::unique_ptr<CMainPresenter> presenter;
    bool initResult = false;
};
