// SPDX-License-Identifier: MIT
#pragma once
// A main window that records what its presenter asks of it, as one line each ("text 1003 +1.234
// V", "enable 1002 1", ...), and holds the texts as the controls would.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "presenter/main_view.h"

struct ViewLog : IMainView {
    void SetText(int id, const std::string& text) override {
        texts[id] = text;
        Note("text " + std::to_string(id) + " " + text);
    }
    void Enable(int id, bool enabled) override {
        Note("enable " + std::to_string(id) + (enabled ? " 1" : " 0"));
    }
    void MakeDefault(int id) override { Note("default " + std::to_string(id)); }
    void RedrawNow(int id) override { Note("redraw " + std::to_string(id)); }
    void SetTooltip(int id, const std::string& text) override {
        tooltips[id] = text;
        Note("tooltip " + std::to_string(id) + " " + text);
    }
    void ShowBox(const std::string& text, const std::string& caption, BoxOwner owner) override {
        Note(std::string("box ") + (owner == BoxOwner::kWindow ? "owned " : "") + caption + " " +
             text);
        if (onBox) {
            onBox();
        }
    }
    bool StartTimer(int id, int periodMs) override {
        Note("timer " + std::to_string(id) + " " + std::to_string(periodMs));
        return id != failingTimer;
    }
    void StopTimer(int id) override { Note("stop timer " + std::to_string(id)); }
    void AppendAboutEntry(const std::string& text) override { Note("about entry " + text); }
    void SetIcons() override { Note("icons"); }
    void CreateDisplayFont() override { Note("font"); }
    void DestroyDisplayFont() override { Note("destroy font"); }
    bool RunOptions(OptionsValues& values) override {
        Note("options " + values.fileName + " " + std::to_string(values.period) + " " +
             std::to_string(values.port) + " " + std::to_string(values.separatorIndex));
        shownOptions = values;
        if (!options) {
            return false;
        }
        values = *options;
        return true;
    }

    std::string Text(int id) const {
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    void Note(std::string call) { calls.push_back(std::move(call)); }

    std::map<int, std::string> texts;
    std::map<int, std::string> tooltips;
    std::vector<std::string> calls;
    int failingTimer = 0;  // StartTimer fails for this one
    // What the Options dialog is left with on OK; none: it is cancelled.
    std::optional<OptionsValues> options;
    OptionsValues shownOptions;
    std::function<void()> onBox;  // runs while a box is up, as the timers would
};
