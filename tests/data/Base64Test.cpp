/*
 * Checks a Base64 codec in both directions, first against fixed pairs of bytes and text, then by
 * round trips over generated input. Encoded text goes back through two decoders: Decode, which
 * accepts nothing but whole padded groups, and DecodeIgnoringBlanks, which first passes over
 * spaces, tabs, CR and LF. Rejected input yields an empty optional, which differs from the empty
 * string that empty input yields. The tests share no state, so their order is free.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/Base64.h"

namespace {

using namespace std::string_literals;

// Both members are std::string because the bytes may hold NULs. Entries with a zero byte need the
// s suffix: built from a plain literal, the string would end at the first NUL.
struct Known {
    std::string bytes;
    std::string text;
};

// The RFC 4648 vectors cover every amount of padding; the rest reach both ends of the alphabet.
const Known kKnown[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\x00"s, "AA=="},
    {"\x00\x00\x00"s, "AAAA"},
    {"\xFB\xFF", "+/8="},
    {"\xFF\xFF\xFF", "////"},
    {"\x00\x10\x83\x10\x51\x87\x20\x92\x8B\x30\xD3\x8F\x41\x14\x93\x51\x55\x97"
     "\x61\x96\x9B\x71\xD7\x9F\x82\x18\xA3\x92\x59\xA7\xA2\x9A\xAB\xB2\xDB\xAF"
     "\xC3\x1C\xB3\xD3\x5D\xB7\xE3\x9E\xBB\xF3\xDF\xBF"s,
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
};

}  // namespace

TEST(Base64Test, KnownBytesEncodeAndDecodeBothWays) {
    for (const Known& k : kKnown) {
        EXPECT_EQ(Base64::Encode(k.bytes), k.text);
        EXPECT_EQ(Base64::Decode(k.text), k.bytes) << k.text;
        EXPECT_EQ(Base64::DecodeIgnoringBlanks(k.text), k.bytes) << k.text;
    }
}

TEST(Base64Test, EveryByteAndEveryLengthRoundTrips) {
    std::string all;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (std::size_t length = 0; length <= all.size(); ++length) {
        // Takes the last bytes, so short inputs start high: length 3 gives FD FE FF. Length 0 is
        // valid too, as substr accepts a start equal to the size.
        const std::string bytes = all.substr(all.size() - length);
        const std::string text = Base64::Encode(bytes);
        // Each started group of three bytes takes four characters: 1 byte gives 3 / 3 * 4 = 4, and
        // 4 bytes give 6 / 3 * 4 = 8.
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4) << length;
        EXPECT_EQ(text.find_first_of(" \t\r\n"), std::string::npos) << length;
        EXPECT_EQ(Base64::Decode(text), bytes) << length;
        EXPECT_EQ(Base64::DecodeIgnoringBlanks(text), bytes) << length;
    }
}

TEST(Base64Test, SetBitsAfterTheLastByteAreDropped) {
    // Z and h stand for 011001 and 100001. The first eight bits are 01100110, an f, and the
    // remaining 0001 is ignored, although Encode would write g with zeros there.
    EXPECT_EQ(Base64::Decode("Zh=="), "f");
    EXPECT_EQ(Base64::Decode("Zm9="), "fo");
    EXPECT_EQ(Base64::DecodeIgnoringBlanks("Zh =="), "f");
}

TEST(Base64Test, StrictDecodingRejectsAnythingButWholePaddedGroups) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"one character short", "Zm9vYg="},
        {"padding left out", "Zg"},
        {"a group cut short", "Zm9vY"},
        {"three padding characters", "Z==="},
        {"padding alone", "===="},
        {"padding in the middle", "Zg==Zm9v"},
        {"padding inside a group", "Zg=a"},
        {"padding first", "=Zg="},
        {"a blank between groups", "Zm9v Yg=="},
        {"a line break between groups", "Zm9v\nYg=="},
        {"a trailing line break", "Zm9v\n"},
        {"a leading blank", " Zm9v"},
        {"the URL-safe minus", "Zm9-"},
        {"the URL-safe underscore", "Zm9_"},
        {"a character outside the alphabet", "Zm9v%%%%"},
        {"a character after padding", "Zg==*"},
        {"a NUL byte", "Zm\0v"s},
        {"a byte above ASCII", "Zm9\xC3"},
    };
    // The NUL case carries the s suffix so that it keeps four characters and fails for its
    // content, not for its length.
    for (const auto& c : cases) EXPECT_EQ(Base64::Decode(c.text), std::nullopt) << c.what;
}

TEST(Base64Test, LenientDecodingSkipsBlanksAndLineBreaksWhereverTheyStand) {
    const struct {
        const char* what;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"no blanks", "Zm9vYmFy", "foobar"},
        {"lines ended by CR LF", "Zm9v\r\nYmFy\r\n", "foobar"},
        {"lines ended by LF", "Zm9v\nYmFy\n", "foobar"},
        {"blanks around", "  Zm9vYg==  ", "foob"},
        {"a tab and a line break inside a group and its padding", "Z\tg\n=\r=", "f"},
        {"a blank inside a group", "Zm 9v", "foo"},
        {"empty", "", ""},
        {"blanks only", " \t\r\n", ""},
    };
    // Blanks alone must give an empty string, not an empty optional: nothing is left to decode,
    // just as with empty input.
    for (const auto& c : cases) EXPECT_EQ(Base64::DecodeIgnoringBlanks(c.text), c.bytes) << c.what;
}

TEST(Base64Test, LenientDecodingStillRejectsWhatIsNotBase64) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a group cut short once blanks are gone", "Zm9v Y"},
        {"padding left out", "Zg\n"},
        {"three padding characters", "Z = = ="},
        {"padding inside a group", "Zg=a"},
        {"a vertical tab, which is no blank here", "Zm9v\vYg=="},
        {"a form feed, which is no blank here", "Zm9v\fYg=="},
        {"the URL-safe minus", "Zm9-"},
        {"a character outside the alphabet", "not base64!"},
        {"a NUL byte", "Zm\0v"s},
    };
    // Without the vertical tab or form feed those two texts would decode to "foob", so they pin
    // down exactly which characters count as blanks.
    for (const auto& c : cases) EXPECT_EQ(Base64::DecodeIgnoringBlanks(c.text), std::nullopt) << c.what;
}
