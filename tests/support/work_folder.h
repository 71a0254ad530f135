// SPDX-License-Identifier: MIT
#pragma once
// A fresh working folder for one test, on both systems: the record file and the calibration file
// are looked for there. The folder before it is restored, and the new one removed, at the end.

#include <filesystem>
#include <random>
#include <string>

class WorkFolder {
  public:
    WorkFolder() : before_(std::filesystem::current_path()) {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() /
                  ("tolvexusb-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    ~WorkFolder() {
        std::error_code ignored;
        std::filesystem::current_path(before_, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // `name` inside the folder, as UTF-8.
    std::string File(const std::string& name) const {
        const std::u8string path = (folder_ / name).u8string();
        return std::string(path.begin(), path.end());
    }

  private:
    std::filesystem::path before_;
    std::filesystem::path folder_;
};
