// SPDX-License-Identifier: MIT
#pragma once
// The plain core keeps text in UTF-8; the Windows API takes and gives UTF-16.

#include <string>
#include <string_view>

// Invalid UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
// A lone surrogate becomes U+FFFD, so a name that cannot be told in UTF-8 carries that mark.
std::string Utf8FromWide(std::wstring_view text);
