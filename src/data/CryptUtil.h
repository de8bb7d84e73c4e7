#pragma once
#include <optional>
#include <string>
#include <string_view>

// Hashing and a symmetric text cipher. createMD5 is the password hash of user rows (unsalted
// MD5, the form the server stores); the rest has no caller in the app. Byte strings are
// carried in std::string.
namespace CryptUtil {

// The cipher's algorithm name (not read).
inline constexpr std::string_view AES = "AES";

// The key of Encrypt: a setting, a 16-character development key unless one is set.
std::string CRYPT_KEY();
void SetCryptKey(const std::string& key);

// MD5 of the UTF-8 bytes of text, as 32 upper-case hexadecimal digits.
std::string createMD5(const std::string& text);
// The same digest over a file's bytes; throws std::runtime_error when it cannot be read.
std::string FileToMD5(const std::string& path);

// AES-256 in ECB mode with PKCS#7 padding. The key is the UTF-8 form of key padded with blanks
// (or cut) to 32 bytes. Both throw std::runtime_error (AESDecrypt also for text that is not
// base64, or that does not decrypt under the key).
std::string AESEncrypt(const std::string& text, const std::string& key);
std::string AESDecrypt(const std::string& base64Text, const std::string& key);

// Lower-case hexadecimal, two digits per byte.
std::string byte2hex(const std::string& bytes);
// Not the inverse of byte2hex: absent for an odd count; otherwise each pair of bytes has
// their values written in hexadecimal (no leading zero) one after the other, that text is
// read as a decimal number and its low 8 bits make one byte. Throws std::invalid_argument
// when such a text has a hexadecimal letter, so it is no decimal number.
std::optional<std::string> hex2byte(const std::string& bytes);

// byte2hex(AESEncrypt(text, CRYPT_KEY())); absent on any error.
std::optional<std::string> Encrypt(const std::string& text);

}  // namespace CryptUtil
