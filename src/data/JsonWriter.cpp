/*
 * Builds JSON text by appending to a string the caller owns, so the text grows in call order and
 * nothing is buffered here. Each value, key and opening bracket first passes through separate(),
 * which decides on a comma from two pieces of shared state: a stack with one flag per open
 * container, and a flag saying a key was just written. Calls must therefore nest properly: a key
 * inside an object, then exactly one value, and one end call per begin call.
 */
#include "data/JsonWriter.h"

#include <cmath>

#include "data/ValueText.h"

// For {"a":1,"b":2}, key a finds the flag false and sets it, the value 1 only clears afterKey_,
// and key b finds the flag true and writes the comma.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!written_.empty()) {
        if (written_.back()) out_ += ',';
        written_.back() = true;
    }
}

void JsonWriter::null() {
    separate();
    out_ += "null";
}

void JsonWriter::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
}

void JsonWriter::integer(int64_t value) {
    separate();
    out_ += std::to_string(value);
}

// NaN and the infinities have no JSON form; they are written as no value.
void JsonWriter::number(double value) {
    separate();
    out_ += std::isfinite(value) ? ValueText::formatDouble(value) : "null";
}

void JsonWriter::number(float value) {
    separate();
    out_ += std::isfinite(value) ? ValueText::formatFloat(value) : "null";
}

void JsonWriter::string(std::string_view value) {
    separate();
    appendString(out_, value);
}

void JsonWriter::dateTime(const DateTime& value) {
    separate();
    out_ += '"';
    out_ += value.format("yyyy-MM-dd HH:mm:ss");
    out_ += '"';
}

void JsonWriter::key(std::string_view name) {
    separate();
    appendString(out_, name);
    out_ += ':';
    afterKey_ = true;
}

void JsonWriter::beginObject() {
    separate();
    out_ += '{';
    written_.push_back(false);
}

void JsonWriter::endObject() {
    // The enclosing container's flag was already set when this object began, so closing needs no
    // separate(). A container must be open, since pop_back on an empty vector is undefined.
    written_.pop_back();
    out_ += '}';
}

void JsonWriter::beginArray() {
    separate();
    out_ += '[';
    written_.push_back(false);
}

void JsonWriter::endArray() {
    written_.pop_back();
    out_ += ']';
}

namespace {

void appendEscape(std::string& out, uint32_t unit) {
    static const char* const hex = "0123456789abcdef";
    out += "\\u";
    out += hex[(unit >> 12) & 0xF];
    out += hex[(unit >> 8) & 0xF];
    out += hex[(unit >> 4) & 0xF];
    out += hex[unit & 0xF];
}

// Decodes one UTF-8 sequence at s[i]; a malformed one stands for U+FFFD and one byte.
uint32_t decodeUtf8(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int length = 0;
    uint32_t cp = 0;
    // Lead bytes C0 and C1 could only start overlong forms, and those above F4 would exceed
    // U+10FFFF, so they keep length 0, as stray continuation bytes do.
    if (b0 >= 0xC2 && b0 <= 0xDF) length = 2, cp = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF) length = 3, cp = b0 & 0x0F;
    else if (b0 >= 0xF0 && b0 <= 0xF4) length = 4, cp = b0 & 0x07;
    if (length == 0 || i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is read again as
            // a character of its own.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return cp;
}

}  // namespace

void JsonWriter::appendString(std::string& out, std::string_view value) {
    out += '"';
    size_t i = 0;
    while (i < value.size()) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c >= 32 && c <= 126) {
            if (c == '"') out += "\\\"";
            else if (c == '\\') out += "\\\\";
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        switch (c) {
            case '\b': out += "\\b"; ++i; continue;
            case '\f': out += "\\f"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            default: break;
        }
        if (c < 0x80) {
            appendEscape(out, c);
            ++i;
            continue;
        }
        const uint32_t cp = decodeUtf8(value, i);
        if (cp >= 0x10000) {
            const uint32_t v = cp - 0x10000;
            appendEscape(out, 0xD800 + (v >> 10));
            appendEscape(out, 0xDC00 + (v & 0x3FF));
        } else {
            appendEscape(out, cp);
        }
    }
    out += '"';
}
