#pragma once
#include <optional>
#include <string>
#include <string_view>

// Standard base64 (RFC 4648 alphabet, "=" padding), shared by the key texts, the cipher texts
// and the picture texts. Byte strings are carried in std::string.
namespace Base64 {

// The bytes in groups of four characters, padded with "=", no line breaks.
std::string Encode(std::string_view bytes);

// Strict: whole groups of four, at most two "=" and only at the end, nothing outside the
// alphabet, not even a blank. Absent when text is not such base64; "" gives "".
std::optional<std::string> Decode(std::string_view text);

// As Decode once every blank, tab and line break is dropped, wherever it stands: texts that
// were wrapped or pasted still read. Blanks alone give "".
std::optional<std::string> DecodeIgnoringBlanks(std::string_view text);

}  // namespace Base64
