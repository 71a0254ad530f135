// SPDX-License-Identifier: MIT
#pragma once
// The numbered strings (string 101), for every front-end.

#include <string>

// Empty for a number that names no string.
std::string ResourceString(int id);
