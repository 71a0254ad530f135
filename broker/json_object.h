// SPDX-License-Identifier: MIT
#pragma once
// One JSON object written field by field, for the broker's payloads. Strings are escaped as
// JSON asks; a number that is not finite is null.

#include <string>
#include <string_view>

class CJsonObject {
  public:
    CJsonObject& Text(std::string_view key, std::string_view value);
    CJsonObject& Number(std::string_view key, double value);
    // A number already written as JSON wants it: an exact decimal, every digit kept.
    CJsonObject& Decimal(std::string_view key, std::string_view digits);
    CJsonObject& Integer(std::string_view key, long long value);
    CJsonObject& Boolean(std::string_view key, bool value);
    CJsonObject& Object(std::string_view key, const CJsonObject& value);
    CJsonObject& TextList(std::string_view key, std::initializer_list<std::string_view> values);

    std::string Json() const { return body_ + "}"; }

  private:
    void Key(std::string_view key);

    std::string body_ = "{";
};

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);
