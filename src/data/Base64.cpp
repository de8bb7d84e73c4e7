/*
 * Turns byte strings into padded base64 text and back by regrouping bits: three bytes become four
 * 6-bit indexes on the way out, and on the way in the indexes are collected until whole bytes can
 * be taken off. Decoding answers malformed text with an absent value, and the blank-tolerant form
 * filters its input before handing it to the strict one.
 */
#include "data/Base64.h"

#include <cstdint>

namespace Base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        // Going through unsigned char keeps a byte of 0x80 or more from sign-extending over the
        // rest of the group. "Ma" gives the group 0x4D6100, indexes 19, 22 and 4, and so "TWE=".
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (n > 1) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (n > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(group >> 18) & 0x3F];
        out += kAlphabet[(group >> 12) & 0x3F];
        out += n > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        out += n > 2 ? kAlphabet[group & 0x3F] : '=';
    }
    return out;
}

std::optional<std::string> Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Counting stops at two, so a third "=" reaches valueOf and is refused like any foreign
    // character.
    std::size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    // Bits left over after the last whole byte are dropped, not checked to be zero: a writer
    // that leaves them set still means the same bytes.
    for (std::size_t i = 0; i < text.size() - pad; ++i) {
        const int v = valueOf(text[i]);
        if (v < 0) return std::nullopt;
        // Older bits simply fall off the top of the unsigned accumulator; at most twelve are still
        // needed here.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

std::optional<std::string> DecodeIgnoringBlanks(std::string_view text) {
    std::string chars;
    chars.reserve(text.size());
    for (char c : text)
        if (!isBlank(c)) chars += c;
    return Decode(chars);
}

}  // namespace Base64
