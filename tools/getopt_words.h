// SPDX-License-Identifier: MIT
#pragma once
// A command line held as getopt_long reads it: the program's name first, each word writable (it
// may reorder them), a null pointer at the end.

#include <string>
#include <utility>
#include <vector>

class GetoptWords {
  public:
    GetoptWords(const char* program, std::vector<std::string> words)
        : words_(std::move(words)), pointers_{const_cast<char*>(program)} {
        for (std::string& w : words_) {
            pointers_.push_back(w.data());
        }
        pointers_.push_back(nullptr);
    }
    GetoptWords(const GetoptWords&) = delete;
    GetoptWords& operator=(const GetoptWords&) = delete;

    int Count() const { return static_cast<int>(pointers_.size()) - 1; }
    char** Vector() { return pointers_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};
