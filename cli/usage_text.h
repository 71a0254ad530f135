// SPDX-License-Identifier: MIT
#pragma once
// The answers every TolvexUSB program gives about its command line, worded as the GNU tools word
// them, so that the window, the decoder and the simulator speak alike. Each names the program by
// its name, never by the path it was started from.

#include <string>
#include <string_view>

// The exit status of a command line that cannot be obeyed.
inline constexpr int kBadUseStatus = 2;

// "PROGRAM 1.1.0\n", for --version.
std::string VersionText(std::string_view program);
// "PROGRAM: COMPLAINT\nTry 'PROGRAM --help' for more information.\n", for bad use.
std::string BadUseText(std::string_view program, std::string_view complaint);
// "PROGRAM: COMPLAINT\n", for anything else that ends a run or that the user should know.
std::string ComplaintText(std::string_view program, std::string_view complaint);

// Complaints about the words on a command line.
std::string UnrecognizedOption(std::string_view word);  // unrecognized option '--bogus'
std::string InvalidShortOption(char letter);            // invalid option -- 'x'
std::string MissingValue(std::string_view option);      // option '--port' requires an argument
std::string UnexpectedValue(std::string_view option);   // option '--fast' doesn't allow an argument
std::string ExtraOperand(std::string_view word);        // extra operand 'b.bin'

// "cannot DOING PATH: REASON", with the reason that the errno value `error` stands for.
std::string FileFault(std::string_view doing, std::string_view path, int error);
