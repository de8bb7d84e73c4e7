/*
 * Checks digests, AES encryption and hex conversion against fixed reference values, so that data
 * stored or exchanged earlier stays readable. Encryption returns raw bytes, which byte2hex makes
 * comparable, while decryption takes base64 text. Encrypt joins these steps, using a key held for
 * the whole process. The test that replaces this key therefore has to put the old one back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>

#include "data/CryptUtil.h"

TEST(CryptUtilTest, Md5IsUpperCaseHexOfTheUtf8Bytes) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},  // its sixth byte is 0x00: written "00"
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"\xC3\xA9", "66DDCD97CFDEABB2F6FB8A999B4BC76F"},  // "é"
        {"Password1", "2A79EDFCEF129C6BCF372D1CD02DB399"},
        {"password1", "7C227F3B69C214641DF10F209D0F1FEC"},  // case of the input counts
    };
    // Checked besides the exact digest, so a failure also tells whether the form is wrong, such as
    // small letters or a dropped leading zero.
    const std::regex form("[0-9A-F]{32}");
    for (const Case& c : cases) {
        const std::string digest = CryptUtil::createMD5(c.text);
        EXPECT_EQ(digest, c.digest) << c.text;
        EXPECT_TRUE(std::regex_match(digest, form)) << digest;
    }
}

// Hashing a file and hashing the same bytes in memory must agree, whatever block size the file is
// read in.
TEST(CryptUtilTest, FileMd5MatchesTheTextDigestAndMissingFilesThrow) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "crypt_util_md5_test.bin";
    std::string content;
    // Since 7 is odd, i * 7 runs through all 256 byte values, among them zero and both line-break
    // characters.
    for (int i = 0; i < 20000; ++i) content += static_cast<char>(i * 7);  // spans several read blocks
    {
        // Binary mode keeps line-break bytes unchanged, and the inner scope closes the stream, so
        // the whole content is on disk before it is hashed.
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    EXPECT_EQ(CryptUtil::FileToMD5(path.string()), CryptUtil::createMD5(content));
    std::filesystem::remove(path);
    EXPECT_THROW(CryptUtil::FileToMD5(path.string()), std::runtime_error);
}

// The 16-character key grows to 32 bytes with blanks, the key length of AES-256.
TEST(CryptUtilTest, AesUsesTheBlankPaddedKeyAndRoundTrips) {
    const std::string key = "VI-dev-key-16chr";
    // Reference made with another AES implementation, key padded with 16 blanks.
    EXPECT_EQ(CryptUtil::byte2hex(CryptUtil::AESEncrypt("inspection", key)), "c9ddd69b103a9c682ae060946e5fd702");
    // Empty text still gives one full 16-byte block, seen here as 32 hex digits, because the
    // padding fills it.
    EXPECT_EQ(CryptUtil::byte2hex(CryptUtil::AESEncrypt("", key)), "d723fe5e192ee7df423adb29719c59ef");
    // This base64 text stands for the same 16 bytes as the hex reference for "inspection" above:
    // "yd3W" is c9 dd d6.
    EXPECT_EQ(CryptUtil::AESDecrypt("yd3WmxA6nGgq4GCUbl/XAg==", key), "inspection");
    EXPECT_EQ(CryptUtil::AESEncrypt("x", key), CryptUtil::AESEncrypt("x", key + std::string(16, ' ')));
    // Only the first 32 bytes of a longer key count.
    EXPECT_EQ(CryptUtil::AESEncrypt("x", "abcdefghijklmnopqrstuvwxyz012345-and-more"),
              CryptUtil::AESEncrypt("x", "abcdefghijklmnopqrstuvwxyz012345"));

    // A wrong key must end in an exception and not in unreadable text handed back as a result.
    EXPECT_THROW(CryptUtil::AESDecrypt("yd3WmxA6nGgq4GCUbl/XAg==", "another key"), std::runtime_error);
    EXPECT_THROW(CryptUtil::AESDecrypt("not base64!", key), std::runtime_error);
    // Sixteen base64 characters decode to 12 bytes.
    EXPECT_THROW(CryptUtil::AESDecrypt("yd3WmxA6nGgq4GCU", key), std::runtime_error);  // not a whole block
}

TEST(CryptUtilTest, HexHelpers) {
    // The explicit length is needed because the first byte is zero and would end a C string at
    // once.
    EXPECT_EQ(CryptUtil::byte2hex(std::string("\x00\x0f\xa0\xff", 4)), "000fa0ff");
    EXPECT_EQ(CryptUtil::byte2hex(""), "");

    struct Case {
        std::string input;
        std::string output;
    };
    // Each pair of characters gives one byte: their codes are written in hex without leading
    // zeros, joined, read as a decimal number and cut to the low 8 bits. So "41" gives 3431, and
    // 3431 - 13 * 256 = 103, the letter g; the second case gives 531 - 512 = 19.
    const Case cases[] = {
        {"41", std::string(1, static_cast<char>(3431 & 0xFF))},   // "34" "31" read as 3431
        {std::string("\x05" "1", 2), std::string(1, static_cast<char>(531 & 0xFF))},  // "5" "31"
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CryptUtil::hex2byte(c.input), c.output) << c.input;
    // An odd number of characters cannot be paired; this is answered with nullopt, unlike the
    // unreadable number below, which throws.
    EXPECT_EQ(CryptUtil::hex2byte("abc"), std::nullopt);
    EXPECT_THROW(CryptUtil::hex2byte("4:"), std::invalid_argument);  // "34" "3a" is no decimal number
}

TEST(CryptUtilTest, EncryptUsesTheConfiguredKey) {
    // Kept as a copy, since it is both the reference for the comparisons and the value to restore.
    const std::string defaultKey = CryptUtil::CRYPT_KEY();
    EXPECT_EQ(defaultKey.size(), 16u);
    EXPECT_EQ(CryptUtil::Encrypt("inspection"), CryptUtil::byte2hex(CryptUtil::AESEncrypt("inspection", defaultKey)));
    CryptUtil::SetCryptKey("0123456789abcdef");
    EXPECT_NE(CryptUtil::Encrypt("inspection"), CryptUtil::byte2hex(CryptUtil::AESEncrypt("inspection", defaultKey)));
    EXPECT_EQ(CryptUtil::Encrypt("inspection"), CryptUtil::byte2hex(CryptUtil::AESEncrypt("inspection", "0123456789abcdef")));
    // The key outlives this test, so later tests in the same process would otherwise encrypt with
    // the replaced one.
    CryptUtil::SetCryptKey(defaultKey);
}
