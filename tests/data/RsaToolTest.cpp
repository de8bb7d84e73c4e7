/*
 * Exercises RSA encryption, decryption, signing and verification with 1024-bit keys held as XML
 * text. Round trips show that the two directions fit each other, and fixed texts made by the
 * openssl command line show that they also fit another implementation. Encryption and decryption
 * take the XML key directly, while signing and verifying take the parameters that FromXmlString
 * reads from it. Unreadable input to decryption is expected to throw, whereas signing reports
 * failure with an empty optional and verifying with false.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "data/AppConfig.h"
#include "data/ConstVar.h"
#include "data/RsaTool.h"

namespace {

// Binary mode keeps line endings as stored, since the caller compares byte for byte. A file that
// cannot be opened yields an empty string, which then shows up as a mismatch.
std::string readSourceFile(const std::string& relative) {
    std::ifstream in(std::string(VI_TEST_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string base64Decode(const std::string& text) {
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // EVP_DecodeBlock counts the zero bytes that stand for padding, so one byte is dropped for
    // each trailing '='. A signature of 172 characters ending in one '=' decodes to 129 bytes and
    // is cut to 128.
    out.resize(static_cast<size_t>(n) - (text.size() - text.find_last_not_of('=') - 1));
    return out;
}

const std::string& publicKey() { return AppConfig::developmentPublicKey(); }
const std::string& privateKey() { return AppConfig::developmentPrivateKey(); }

// Made by the openssl command line from the development pair (pkeyutl -encrypt with PKCS#1
// v1.5 padding over "known answer", and dgst -sha1 -sign over "signed text"), so that the
// XML import is checked against an independent implementation.
const std::string kKnownCipherText =
    "niitnl5J3oKTRKYhN5aHvh5YBlbANklEYaMw5Y51DWLZgfAr55/lwINusmS77ibYdoHkmxlky19uyuoY4CE6pfoUO64dHvBiDIqHiCXVCY4AC8"
    "iswB6kD9S9kJWW7d8x7N0UoF8MkdjL5yFWvHb5HgQw3frJZKCm3dGWU+H3q7g=";
const std::string kKnownSignature =
    "ymsqczsnGaJrIHCBkcNm1wiO1+xba7T6YoluXc3fQmNaCPI3vNFjkX717B5zsFcIMLkhwW1zZQ6W+OmLujR0P1GOfaGyRVE/WnjrrUfJPZMYIK"
    "AIJQLtunEX47wt0axyiQgvy4yrtkGdiPO09Uup1aiKotoqPqgD8QIKEEgQU1Q=";

// A second key in the same XML form, so the wrong-key cases fail on the key's values and not on
// its format.
const std::string kOtherPrivateKey =
    "<RSAKeyValue><Modulus>0J15+Js7gLS21OxuJuYj5S9CGHAs1AKEqciJSJllNnmhICmOMJgLTE/ouccLaUBpTNtavUUZzOIgMoKW3uMrmNei"
    "cg0WkQztN74hJXwYpso3XS+WkmrkjS7AcaxrQAqAg918ILhhFxkiM7+7PS+9iq1KvgECMyFetwKPczKgpK0=</Modulus><Exponent>AQAB"
    "</Exponent><P>89ckiwOOnBl4+iPKUFAWzMbKflBrbXgkegdT25n5sVHeBUDuXB5B3NcSy+yPzLXnkvAqH0m3u5U4oEYV9+Tuhw==</P><Q>2wS"
    "mPpRCORV6T6peFGRoGdPT24jIwq/vDcRkMIrPBsylaMlwbdGVKSGiQxMson0+hu4jG6gpR8lC1LKBu1/MKw==</Q><DP>Ga0c7vp36N4RzB06r4x"
    "Pak7Agd6MAWH2TVc6MFSdY1ugimMU9mRFQTDwjMKjPcYl1WYuuU605y7GYLIgnBLiPw==</DP><DQ>wXIo1+shVsQWpRjIQeCxZeaIIEZ/dB3q2l"
    "EVYR6pXssQai5J5GWSBqNTa0UbTmWq/YiGb94mn+Yu5ijIl1Q0ww==</DQ><InverseQ>fPjSwygGO+8RkAPsSZVZOmwLjQfIV8zSSG+8heelfXA"
    "UHN+rt0U2TcVMbwFVCfelIuw/0UblcC55ivyxbD2hmw==</InverseQ><D>nIG4MuHK1zk8fStPTFGWFmfI72qgxwGIo5O2IsgqHZ9MWUOz0BMR"
    "TtQYZd/FWNYg6a8bOSmxPHtc6mf8ZgUJ+8pytqO1YOGxFcwrQoMc+awSOT1DT4FDSwUNToHGu9gLfAYf0v1e61I07D4MvYA1k1TiowyEzAaD6C"
    "nGRrAatcU=</D></RSAKeyValue>";

}  // namespace

TEST(RsaToolTest, TheDefaultPairIsTheCommittedDevelopmentPairInTheXmlForm) {
    EXPECT_EQ(ConstVar::PublicKey(), readSourceFile("resources/keys/development-public.xml"));
    EXPECT_EQ(ConstVar::PrivateKey(), readSourceFile("resources/keys/development-private.xml"));
    // The lengths of a 1024-bit pair with every field at its full length.
    EXPECT_EQ(ConstVar::PublicKey().size(), 243u);
    // The public form is 67 characters of tags and exponent plus 172 for the modulus, 239 + 4 for
    // "AQAB" counted once, 243 in all. The six private fields add 672 with their tags, which gives
    // 915.
    EXPECT_EQ(ConstVar::PrivateKey().size(), 915u);
}

TEST(RsaToolTest, EncryptsUtf8InOneRandomBlockThatDecryptsBack) {
    // 117 bytes is the longest text one block holds: 128 bytes less the 11 that PKCS#1 v1.5
    // padding needs at least. The empty text must still produce a whole block.
    for (const std::string& text : {std::string(), std::string("Fahrer Jörg"), std::string(117, 'z')}) {
        const std::string first = RsaTool::RsaEncrypt(publicKey(), text);
        const std::string second = RsaTool::RsaEncrypt(publicKey(), text);
        // One block of 128 bytes takes 43 groups of four base64 characters, so 172.
        EXPECT_EQ(first.size(), 172u);
        // The padding holds random bytes, so equal texts must give different blocks.
        EXPECT_NE(first, second);
        EXPECT_EQ(RsaTool::RsaDecrypt(privateKey(), first), text);
        EXPECT_EQ(RsaTool::RsaDecrypt(privateKey(), second), text);
    }
}

TEST(RsaToolTest, AgreesWithAnIndependentImplementation) {
    EXPECT_EQ(RsaTool::RsaDecrypt(privateKey(), kKnownCipherText), "known answer");
    const auto signature = RsaTool::HashAndSignBytes("signed text", RsaTool::FromXmlString(privateKey()));
    ASSERT_TRUE(signature.has_value());
    EXPECT_EQ(*signature, base64Decode(kKnownSignature)) << "PKCS#1 v1.5 signatures are deterministic";
}

TEST(RsaToolTest, DecryptionFailsLoudlyOnTextsItCannotRead) {
    // The damaged cases are cut from this one good block. Its first 168 characters are still whole
    // base64 groups, but decode to 126 bytes instead of 128. In the case with a second block, the
    // first one is intact, so a partial result must not be returned.
    const std::string valid = RsaTool::RsaEncrypt(publicKey(), "value");
    const struct {
        const char* what;
        std::string key, text;
    } cases[] = {
        {"another key pair", kOtherPrivateKey, valid},
        {"not base64", privateKey(), "%%%"},
        {"base64 with a stray character", privateKey(), valid.substr(0, 171) + "*"},
        {"truncated block", privateKey(), valid.substr(0, 168)},
        {"empty text", privateKey(), ""},
        {"second block damaged", privateKey(), valid + "|AAAA"},
        {"public key only", publicKey(), valid},
        {"not a key", "<RSAKeyValue></RSAKeyValue>", valid},
    };
    for (const auto& c : cases) EXPECT_THROW(RsaTool::RsaDecrypt(c.key, c.text), std::runtime_error) << c.what;
    EXPECT_THROW(RsaTool::RsaEncrypt("no key at all", "value"), std::runtime_error);
}

TEST(RsaToolTest, SignaturesVerifyOnlyForTheirDataAndKey) {
    const RsaTool::RsaParameters key = RsaTool::FromXmlString(privateKey());
    const RsaTool::RsaParameters other = RsaTool::FromXmlString(kOtherPrivateKey);
    // The explicit length keeps the zero byte and what follows: 6 + 1 + 5 = 12 bytes. Without it
    // the string would end after "report".
    const std::string data("report\0bytes", 12);
    const auto signature = RsaTool::HashAndSignBytes(data, key);
    ASSERT_TRUE(signature.has_value());

    EXPECT_TRUE(RsaTool::VerifySignedHash(data, *signature, key));
    // The public half alone must be enough to verify.
    EXPECT_TRUE(RsaTool::VerifySignedHash(data, *signature, RsaTool::FromXmlString(publicKey())));
    EXPECT_FALSE(RsaTool::VerifySignedHash(data + "!", *signature, key));
    EXPECT_FALSE(RsaTool::VerifySignedHash(data, *signature, other));
    EXPECT_FALSE(RsaTool::VerifySignedHash(data, "", key));

    RsaTool::RsaParameters broken = key;
    broken.D.clear();
    // Without the private exponent there is nothing to sign with, and the caller gets an empty
    // optional instead of an exception.
    EXPECT_EQ(RsaTool::HashAndSignBytes(data, broken), std::nullopt);
    EXPECT_FALSE(RsaTool::VerifySignedHash(data, *signature, RsaTool::RsaParameters{}));
}
