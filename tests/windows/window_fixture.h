// SPDX-License-Identifier: MIT
#pragma once
// What the window tests share: the program's manifest and common controls, an empty profile, and
// a script of steps run inside a dialog's modal loop.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/windows/unix_program.h"
#include "tests/windows/windows_test_profile.h"
#include "win32/dialog_window.h"
#include "winapi/wide_text.h"

// Steps run from a timer inside the dialog's modal loop, each until it says it is done, for up
// to 10 s; then the dialog is ended. A step that never gets done fails the test.
class CDialogScript {
  public:
    using Step = std::function<bool()>;
    void Run(CDialogWindow& dialog, std::vector<Step> steps) {
        dialog_ = &dialog;
        steps_ = std::move(steps);
        next_ = 0;
        stepStarted_ = std::chrono::steady_clock::now();
        running_ = this;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &CDialogScript::Tick);
        dialog.DoModal(nullptr);
        ::KillTimer(nullptr, timer);
        running_ = nullptr;
        EXPECT_EQ(next_, steps_.size()) << "step " << next_ << " never came true";
    }

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        CDialogScript& self = *running_;
        const HWND window = self.dialog_->Handle();
        if (window == nullptr || !::IsWindowVisible(window) || busy_) {
            return;
        }
        busy_ = true;  // a step that pumps messages must not run the next one inside it
        const bool timedOut =
            std::chrono::steady_clock::now() - self.stepStarted_ > std::chrono::seconds(10);
        if (self.next_ < self.steps_.size() && !timedOut && self.steps_[self.next_]()) {
            ++self.next_;
            self.stepStarted_ = std::chrono::steady_clock::now();
        }
        if (self.next_ == self.steps_.size() || timedOut) {
            ::EndDialog(window, IDCANCEL);
        }
        busy_ = false;
    }

    static inline CDialogScript* running_ = nullptr;
    static inline bool busy_ = false;
    CDialogWindow* dialog_ = nullptr;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::chrono::steady_clock::time_point stepStarted_;
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(UnixPathOf(profile.WorkDir()).empty()) << "not running under Wine";
        // The controls the program's manifest asks for (common controls 6, which draw group
        // boxes otherwise than the system's own), then what the program does at its start.
        const std::wstring program = L"Z:" + WideFromUtf8(TOLVEX_WINDOW);
        ACTCTXW manifest{};
        manifest.cbSize = sizeof manifest;
        manifest.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        manifest.lpSource = program.c_str();
        manifest.lpResourceName = MAKEINTRESOURCEW(1);
        context_ = ::CreateActCtxW(&manifest);
        ASSERT_NE(context_, INVALID_HANDLE_VALUE) << "no manifest in " << TOLVEX_WINDOW;
        ASSERT_TRUE(::ActivateActCtx(context_, &cookie_));
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&controls);
    }
    void TearDown() override {
        if (context_ != INVALID_HANDLE_VALUE) {
            ::DeactivateActCtx(0, cookie_);
            ::ReleaseActCtx(context_);
        }
    }
    void PutSetting(const std::wstring& entry, const std::wstring& text) const {
        profile.PutRaw(entry, REG_SZ, text.c_str(),
                       static_cast<unsigned long>((text.size() + 1) * sizeof(wchar_t)));
    }
    void PutSetting(const std::wstring& entry, DWORD value) const {
        profile.PutRaw(entry, REG_DWORD, &value, sizeof value);
    }

    WindowsTestProfile profile;
    HANDLE context_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
};
