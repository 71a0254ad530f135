// SPDX-License-Identifier: MIT
#pragma once
// The one reader of the programs' command lines: getopt_long over the words after the program's
// name, each refusal worded by usage_text.h.

#include <functional>
#include <span>
#include <string>
#include <vector>

struct OptionRule {
    const char* name;  // the long name, after "--"
    bool takesValue;
    int id;           // what the reader hands on for it
    char letter = 0;  // a short name ("-h"), or 0
};

// The id handed on with a word that is no option.
inline constexpr int kOperand = -1;

enum class OptionStep {
    kGoOn,
    kEnd,     // the option stands for the whole run (--help): the rest is not read
    kRefuse,  // with the complaint
};

using OptionTaker =
    std::function<OptionStep(int id, const std::string& value, std::string& complaint)>;

// Hands each option and each operand, in the order given, to `take`. Words after "--" are operands
// whatever they look like; a long name may be shortened while it stays unambiguous. With
// `singleDashNames`, "-platform" counts as "--platform", the way Qt's options are written.
// Returns false with the complaint about the first word refused, by the reader or by `take`.
bool ReadOptions(const std::vector<std::string>& words, std::span<const OptionRule> rules,
                 const OptionTaker& take, std::string& complaint, bool singleDashNames = false);
