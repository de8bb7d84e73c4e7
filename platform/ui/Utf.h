#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// Texts are UTF-8 everywhere; the screens count lengths and positions in UTF-16 code units
// (a character outside the basic plane counts 2), so these convert between the two. Bytes that
// are not valid UTF-8 read as U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);
void appendUtf8(std::string& out, char32_t c);
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
// The length in UTF-16 code units.
std::size_t utf16Length(std::string_view text);

}  // namespace platform::ui
