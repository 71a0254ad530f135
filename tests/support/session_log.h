// SPDX-License-Identifier: MIT
#pragma once
// What the meter session tells a front-end, recorded for a test instead of shown.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "session/session_observer.h"

// Every report in order, as one line each ("text 1003 +1.234 V", "enable 1002 1", ...), and the
// texts as the controls would hold them.
struct SessionLog : IMeterSessionObserver {
    void SetControlText(int id, const std::string& text) override {
        texts[id] = text;
        calls.push_back("text " + std::to_string(id) + " " + text);
    }
    void EnableControl(int id, bool enabled) override {
        calls.push_back("enable " + std::to_string(id) + (enabled ? " 1" : " 0"));
    }
    void MakeDefaultButton(int id) override { calls.push_back("default " + std::to_string(id)); }
    void RedrawNow(int id) override { calls.push_back("redraw " + std::to_string(id)); }
    void ShowPortState(PortState state, const std::string& notReadyReason) override {
        calls.push_back("port " + std::to_string(static_cast<int>(state)));
        reason = notReadyReason;
    }
    void ShowRecordFailure(const std::string& failure) override {
        calls.push_back("record failure " + failure);
    }
    void ShowWarning(const std::string& text) override {
        calls.push_back("warning " + text);
        if (onWarning) {
            onWarning();
        }
    }
    void FrameProcessed(const Frame& /*frame*/, const MeterReading& reading) override {
        readings.push_back(reading);
    }

    std::string Text(int id) const {
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }

    std::map<int, std::string> texts;
    std::vector<std::string> calls;
    std::string reason;
    std::vector<MeterReading> readings;
    std::function<void()> onWarning;
};
