// SPDX-License-Identifier: MIT
#pragma once
// The one rule for texts handed to a window: UTF-8. The meter's texts (readings, status, counts)
// are single-byte strings, one byte one character, so a separator byte 0xB7 shows as U+00B7 on
// both systems; they are converted here. Texts from the system (file names in the port's reason
// and the record failure, the port's warnings) are UTF-8 already and pass unchanged.

#include <string>

std::string ViewText(const std::string& singleByte);
