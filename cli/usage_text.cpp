// SPDX-License-Identifier: MIT
#include "cli/usage_text.h"

#include <cstring>
#include <initializer_list>

namespace {

// Appends in place: GCC 12 at -O3 sees overlapping copies in chains of operator+ that are not
// there (-Wrestrict).
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text.append(part);
    }
    return text;
}

std::string Quoted(std::string_view text) {
    return Joined({"'", text, "'"});
}

}  // namespace

std::string VersionText(std::string_view program) {
    // Adjacent literals merge at compile time, so TOLVEX_VERSION has to be a string literal.
    return Joined({program, " " TOLVEX_VERSION "\n"});
}

std::string BadUseText(std::string_view program, std::string_view complaint) {
    return Joined(
        {program, ": ", complaint, "\nTry '", program, " --help' for more information.\n"});
}

std::string ComplaintText(std::string_view program, std::string_view complaint) {
    return Joined({program, ": ", complaint, "\n"});
}

std::string UnrecognizedOption(std::string_view word) {
    // The string from Quoted is a temporary that the list only views; it lives until the full
    // expression ends, after Joined has copied it.
    return Joined({"unrecognized option ", Quoted(word)});
}

std::string InvalidShortOption(char letter) {
    // A lone char has no terminating null, so the view is given its length of 1.
    return Joined({"invalid option -- ", Quoted(std::string_view(&letter, 1))});
}

std::string MissingValue(std::string_view option) {
    return Joined({"option ", Quoted(option), " requires an argument"});
}

std::string UnexpectedValue(std::string_view option) {
    return Joined({"option ", Quoted(option), " doesn't allow an argument"});
}

std::string ExtraOperand(std::string_view word) {
    return Joined({"extra operand ", Quoted(word)});
}

std::string FileFault(std::string_view doing, std::string_view path, int error) {
    // The strerror text may be overwritten by a later call, so it is copied into the result here.
    // The caller passes the errno value it saved, as calls in between could change errno.
    return Joined({"cannot ", doing, " ", path, ": ", std::strerror(error)});
}
