#pragma once
#include <optional>
#include <string>

// RSA with PKCS#1 v1.5 padding over keys given in the XML key-value form
// ("<RSAKeyValue><Modulus>…</Modulus><Exponent>…</Exponent><P>…"), the cipher of the
// stored preferences. Byte strings are carried in std::string.
namespace RsaTool {

// The parameters of an RSA key as big-endian bytes; the private ones are empty in a public key.
struct RsaParameters {
    std::string Modulus;
    std::string Exponent;
    std::string P;
    std::string Q;
    std::string DP;
    std::string DQ;
    std::string InverseQ;
    std::string D;
};

// Reads the fields of an XML key-value text. Throws std::runtime_error when Modulus or
// Exponent is missing or a field is not base64.
RsaParameters FromXmlString(const std::string& xml);

// Encrypts the UTF-8 bytes of content under the public key and returns base64 text: one
// block of 172 characters for a 1024-bit key. Content longer than one block holds (117 bytes
// for such a key) is encrypted block by block and the blocks are joined by BlockSeparator.
// The padding is random, so every call gives another text. Throws std::runtime_error.
std::string RsaEncrypt(const std::string& publicKeyXml, const std::string& content);
// The reverse of RsaEncrypt, for one block or several. Throws std::runtime_error when the text
// is not base64 or was not made under this key pair.
std::string RsaDecrypt(const std::string& privateKeyXml, const std::string& content);

// Not in the base64 alphabet, so a single-block text never contains it.
inline constexpr char BlockSeparator = '|';

// RSA signature over SHA-1 with PKCS#1 v1.5 padding; no value on any error.
std::optional<std::string> HashAndSignBytes(const std::string& data, const RsaParameters& key);
// Whether signature is data's signature under key; false on any error.
bool VerifySignedHash(const std::string& data, const std::string& signature, const RsaParameters& key);

}  // namespace RsaTool
