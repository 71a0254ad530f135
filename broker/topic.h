// SPDX-License-Identifier: MIT
#pragma once
// Names as MQTT topics and Home Assistant ids. A meter's name is a user's text: in a topic the
// wildcards + and #, the level separator / and control characters (NUL among them) would change
// what the topic means, so each becomes '_'.

#include <string>
#include <string_view>

// One topic level; an empty name gives "meter".
std::string TopicLevel(std::string_view name);
// Letters, digits, '_' and '-' only, lower case, as discovery's ids must be.
std::string DiscoveryId(std::string_view name);
inline constexpr std::string_view kDefaultTopicBase = "tolvexusb";

// Why `base` cannot be the topics' base (levels separated by '/', none empty, no wildcard, no
// control character), one sentence; empty when it can.
std::string CheckTopicBase(std::string_view base);
