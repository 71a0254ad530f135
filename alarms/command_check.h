// SPDX-License-Identifier: MIT
#pragma once
// Whether a limit's command names a program that is there, asked when the user sets it, so that
// a typing error is said at once rather than when the alarm rises. Only the first word is looked
// at, and only when it is a plain name or path: a shell word with quotes or expansions, or one of
// the shell's own commands, is left for the shell.

#include <string>
#include <string_view>

// Empty when the command may run; otherwise why not, one sentence.
std::string CommandFault(std::string_view command);
