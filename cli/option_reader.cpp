// SPDX-License-Identifier: MIT
#include "cli/option_reader.h"

#include <getopt.h>

#include "cli/usage_text.h"

namespace {

// getopt_long's value for rule i, above every short option letter; 1 is what it returns for an
// operand ("-" in the option string keeps them in order).
constexpr int kFirstRule = 256;
constexpr int kGetoptOperand = 1;

// A command line held as getopt_long reads it: a program name first, each word writable, a null
// pointer at the end.
class CGetoptWords {
  public:
    explicit CGetoptWords(std::vector<std::string> words) : words_(std::move(words)) {
        pointers_.push_back(program_.data());
        for (std::string& w : words_) {
            pointers_.push_back(w.data());
        }
        pointers_.push_back(nullptr);
    }
    CGetoptWords(const CGetoptWords&) = delete;
    CGetoptWords& operator=(const CGetoptWords&) = delete;

    int Count() const { return static_cast<int>(pointers_.size()) - 1; }
    char** Vector() { return pointers_.data(); }

  private:
    std::string program_ = "program";
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// "--sep=x" and "-sep": the name as typed, without its dashes and value.
std::string TypedName(const std::string& word) {
    const std::size_t start = word.find_first_not_of('-');
    return start == std::string::npos ? std::string() : word.substr(start, word.find('=') - start);
}

std::string Dashes(const std::string& word) {
    return word.substr(0, word.find_first_not_of('-'));
}

// What getopt_long refused in `word`: `answer` is ':' for a missing value, '?' otherwise.
std::string Refusal(int answer, int optopt, const std::string& word,
                    std::span<const OptionRule> rules) {
    const OptionRule* rule =
        optopt >= kFirstRule ? &rules[static_cast<std::size_t>(optopt - kFirstRule)] : nullptr;
    const std::string option =
        rule != nullptr ? Dashes(word) + rule->name : std::string("-") + static_cast<char>(optopt);
    // MinGW-w64 answers ':' also for a value given to an option that takes none.
    if (answer == ':' && (rule == nullptr || rule->takesValue)) {
        return MissingValue(option);
    }
    if (rule != nullptr) {
        return UnexpectedValue(option);
    }
    if (optopt != 0) {
        return InvalidShortOption(static_cast<char>(optopt));
    }
    // An unknown name, or the start of several.
    const std::string typed = TypedName(word);
    std::string possibilities;
    int matches = 0;
    for (const OptionRule& rule : rules) {
        if (!typed.empty() && std::string_view(rule.name).starts_with(typed)) {
            possibilities += " '" + Dashes(word) + rule.name + "'";
            ++matches;
        }
    }
    if (matches > 1) {
        return "option '" + Dashes(word) + typed + "' is ambiguous; possibilities:" + possibilities;
    }
    return UnrecognizedOption(word);
}

}  // namespace

bool ReadOptions(const std::vector<std::string>& words, std::span<const OptionRule> rules,
                 const OptionTaker& take, std::string& complaint, bool singleDashNames) {
    std::vector<option> table;
    // "-": operands in order; ":": no messages of getopt's own, a missing value answered ':'.
    std::string letters = "-:";
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const int value = kFirstRule + static_cast<int>(i);
        table.push_back(
            {rules[i].name, rules[i].takesValue ? required_argument : no_argument, nullptr, value});
        if (rules[i].letter != 0) {
            letters += rules[i].letter;
            letters += rules[i].takesValue ? ":" : "";
        }
    }
    table.push_back({});
    const auto ruleOf = [&](int answer) -> const OptionRule* {
        if (answer >= kFirstRule) {
            return &rules[static_cast<std::size_t>(answer - kFirstRule)];
        }
        for (const OptionRule& rule : rules) {
            if (rule.letter != 0 && rule.letter == answer) {
                return &rule;
            }
        }
        return nullptr;
    };
    CGetoptWords getoptWords(words);
    const int argc = getoptWords.Count();
    // 0 makes getopt start afresh, so that a second reading in the same process works too.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int at = optind == 0 ? 1 : optind;
        const int answer =
            singleDashNames
                ? getopt_long_only(argc, getoptWords.Vector(), letters.c_str(), table.data(),
                                   nullptr)
                : getopt_long(argc, getoptWords.Vector(), letters.c_str(), table.data(), nullptr);
        if (answer == -1) {
            break;
        }
        const std::string value = optarg != nullptr ? optarg : "";
        if (answer == ':' || answer == '?') {
            complaint = Refusal(answer, optopt, words[static_cast<std::size_t>(at - 1)], rules);
            return false;
        }
        const OptionRule* rule = ruleOf(answer);
        const OptionStep step =
            take(answer == kGetoptOperand ? kOperand : rule->id, value, complaint);
        if (step != OptionStep::kGoOn) {
            return step == OptionStep::kEnd;
        }
    }
    for (int i = optind; i < argc; ++i) {
        const OptionStep step = take(kOperand, words[static_cast<std::size_t>(i - 1)], complaint);
        if (step != OptionStep::kGoOn) {
            return step == OptionStep::kEnd;
        }
    }
    return true;
}
