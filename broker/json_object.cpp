// SPDX-License-Identifier: MIT
#include "broker/json_object.h"

#include <cmath>
#include <cstdio>

std::string JsonString(std::string_view text) {
    std::string out(1, '"');
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

void CJsonObject::Key(std::string_view key) {
    if (body_.size() > 1) {
        body_ += ',';
    }
    body_ += JsonString(key);
    body_ += ':';
}

CJsonObject& CJsonObject::Text(std::string_view key, std::string_view value) {
    Key(key);
    body_ += JsonString(value);
    return *this;
}

CJsonObject& CJsonObject::Number(std::string_view key, double value) {
    Key(key);
    if (!std::isfinite(value)) {
        body_ += "null";
        return *this;
    }
    // Enough digits for any value a meter gives, without the noise of the last binary places.
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value);
    body_ += text;
    return *this;
}

CJsonObject& CJsonObject::Decimal(std::string_view key, std::string_view digits) {
    Key(key);
    body_ += digits;
    return *this;
}

CJsonObject& CJsonObject::Integer(std::string_view key, long long value) {
    Key(key);
    body_ += std::to_string(value);
    return *this;
}

CJsonObject& CJsonObject::Boolean(std::string_view key, bool value) {
    Key(key);
    body_ += value ? "true" : "false";
    return *this;
}

CJsonObject& CJsonObject::Object(std::string_view key, const CJsonObject& value) {
    Key(key);
    body_ += value.Json();
    return *this;
}

CJsonObject& CJsonObject::TextList(std::string_view key,
                                   std::initializer_list<std::string_view> values) {
    Key(key);
    body_ += '[';
    bool first = true;
    for (const std::string_view value : values) {
        if (!first) {
            body_ += ',';
        }
        first = false;
        body_ += JsonString(value);
    }
    body_ += ']';
    return *this;
}
