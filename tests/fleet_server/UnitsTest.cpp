// The server's small building blocks whose mistakes would show up far away: time text,
// gzip and the password hash.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fleet-server/Codec.h"
#include "fleet-server/Documents.h"
#include "fleet-server/ServerClock.h"

#include <algorithm>
#include <cctype>

namespace fleet {
namespace {

// Whether text has the form: 'x' a lower-case hexadecimal digit, 'y' one of 8, 9, a and b
// (the variant digit of a GUID), any other character itself. Written out because <regex>
// alone took three quarters of this file's compile time.
bool hasForm(const std::string& text, const std::string& form) {
    if (text.size() != form.size()) return false;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        // The choice is tried in order: 'x' takes a lower-case hex digit, 'y' only 8, 9, a or b,
        // and anything else must match exactly, so the 4 in a GUID form demands a 4.
        if (form[i] == 'x' ? !hex : form[i] == 'y' ? std::string("89ab").find(c) == std::string::npos : c != form[i])
            return false;
    }
    return true;
}

TEST(ServerClockTest, ReadsTheDateTimeFormsPhonesSend) {
    const auto base = parseWallTime("2024-02-29 23:59:58");
    ASSERT_TRUE(base);
    EXPECT_EQ(formatWallTime(*base), "2024-02-29 23:59:58");
    // The parsed value counts seconds: two more after 23:59:58 cross midnight, and as 2024 is a
    // leap year, 1 March follows 29 February.
    EXPECT_EQ(formatWallTime(*base + 2), "2024-03-01 00:00:00");
    struct Case {
        const char* text;
        const char* read;  // nullptr: not a date-time
    } cases[] = {
        {"2024-05-20 09:00:00", "2024-05-20 09:00:00"}, {"2024-05-20T09:00:00", "2024-05-20 09:00:00"},
        {"2024/05/20 09:00:00", "2024-05-20 09:00:00"}, {"2024-05-20 09:00:00.123", "2024-05-20 09:00:00"},
        {"2024-05-20T09:00:00Z", "2024-05-20 09:00:00"}, {"2024-05-20 09:00", "2024-05-20 09:00:00"},
        {"2024-05-20", "2024-05-20 00:00:00"},          {" 2024-05-20 09:00:00 ", "2024-05-20 09:00:00"},
        {"1969-12-31 23:59:59", "1969-12-31 23:59:59"}, {"2023-02-29 00:00:00", nullptr},
        {"2024-13-01 00:00:00", nullptr},               {"2024-05-20 24:00:00", nullptr},
        {"20240520090000", nullptr},                    {"", nullptr},
        {"2024-05-20 09:00:00 junk", nullptr},
    };
    // Accepted texts are written back in one plain form, so separators, fractions and a trailing Z
    // disappear; the Z shifts nothing, as 09:00:00 stays 09:00:00. A null read means the parser
    // must return no value.
    for (const auto& k : cases) {
        const auto t = parseWallTime(k.text);
        if (k.read) {
            ASSERT_TRUE(t) << k.text;
            EXPECT_EQ(formatWallTime(*t), k.read) << k.text;
        } else {
            EXPECT_FALSE(t) << k.text;
        }
    }
}

TEST(ServerClockTest, HoldsStillOnceSetAndFollowsTheMachineOtherwise) {
    ServerClock clock;
    EXPECT_TRUE(clock.followsSystem());
    // The clocks are read one after the other, so a second may turn in between; hence the
    // tolerance of 2.
    EXPECT_LE(std::abs(clock.now() - systemLocalNow()), 2);
    clock.set("2024-05-20 09:00:00");
    EXPECT_EQ(clock.nowText(), "2024-05-20 09:00:00");
    clock.advance(3600);
    EXPECT_EQ(clock.nowText(), "2024-05-20 10:00:00");
    EXPECT_THROW(clock.set("noon"), std::invalid_argument);
    clock.followSystem();
    EXPECT_TRUE(clock.followsSystem());
}

TEST(CodecTest, GzipRoundTripAndRefusals) {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "{\"row\":" + std::to_string(i) + "},";
    for (const std::string& text : {std::string(), std::string("[]"), big}) {
        const std::string gz = gzipCompress(text);
        EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1F);
        EXPECT_EQ(gzipDecompress(gz), text);
    }
    // Written in pieces, the same text.
    GzipWriter writer;
    // The 268,890 bytes go in as 268 pieces of 1000 and a last one of 890, where substr stops at
    // the end; the cuts fall without regard to the rows.
    for (std::size_t at = 0; at < big.size(); at += 1000) writer.write(std::string_view(big).substr(at, 1000));
    EXPECT_EQ(gzipDecompress(writer.finish()), big);
    const std::string gz = gzipCompress("[{\"a\":1}]");
    // A gzip stream ends with eight bytes of checksum and length. Losing one leaves the compressed
    // data whole, so only a check of the trailer can notice.
    EXPECT_THROW(gzipDecompress(gz.substr(0, gz.size() - 1)), std::runtime_error);  // no full trailer
    EXPECT_THROW(gzipDecompress(gz + "x"), std::runtime_error);                     // bytes after the stream
    EXPECT_THROW(gzipDecompress("[{\"a\":1}]"), std::runtime_error);
}

TEST(CodecTest, PasswordHashAndKeysHaveTheAppsForms) {
    EXPECT_EQ(md5UpperHex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(md5UpperHex("driver123"), "C974F63ABEE678D0E103167AD9C813A5");
    EXPECT_TRUE(hasForm(newGuid(), "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx")) << newGuid();
    EXPECT_TRUE(hasForm(newHexGuid(), std::string(32, 'x')));
    EXPECT_FALSE(hasForm("0123456789ABCDEF0123456789abcdef", std::string(32, 'x')));
    // Only the variant digit is wrong here, a 7 where 'y' stands. Without such refusals, a hasForm
    // that accepted everything would let the checks above pass.
    EXPECT_FALSE(hasForm("01234567-89ab-4cde-7f01-23456789abcd", "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"));
    EXPECT_NE(newGuid(), newGuid());
    std::string out;
    appendJsonString(out, "a\"b\\c\n\x01\xC3\xA9");
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\"");
}

TEST(CodecTest, JsonStringsEscapeEveryCharacterAsTheJsonLibraryDoes) {
    // Every ASCII character and a two-byte sequence, over several of the escaper's blocks.
    std::string text;
    // Each pass adds 128 + 2 + 9 = 139 bytes, so the loop ends after 144 passes with 20,016.
    while (text.size() < 20000) {
        for (int c = 0; c < 0x80; ++c) text += static_cast<char>(c);
        text += "\xC3\xA9{\"k\":\"v\"}";
    }
    std::string out = "x";
    appendJsonString(out, text);
    EXPECT_EQ(out, "x" + nlohmann::json(text).dump());
    // Written piece by piece, the same literal.
    std::string pieces = "x\"";
    // appendJsonEscaped adds no quotes, so the test supplies both; the pieces must join without a
    // trace at their borders.
    for (std::size_t at = 0; at < text.size(); at += 777) appendJsonEscaped(pieces, std::string_view(text).substr(at, 777));
    EXPECT_EQ(pieces + "\"", out);
}

TEST(DocumentsTest, ThePdfHasAConsistentCrossReferenceTable) {
    const std::string pdf = makePdf("Report (1)", {"line one", "back\\slash"});
    EXPECT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
    EXPECT_NE(pdf.find("(Report \\(1\\)) Tj"), std::string::npos);
    // The last "startxref" counts, and the number begins 10 characters on, after the word and its
    // line break; stoul stops at the first character that is not a digit.
    const std::size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    EXPECT_EQ(pdf.compare(xref, 4, "xref"), 0);
    // Every object offset in the table ("0000000123 00000 n ") points at that object's header.
    int object = 1;
    // The pattern fits only entries marked n, so the free entry that heads a cross-reference table
    // is skipped and counting starts at object 1. Searching from xref keeps page content out.
    for (std::size_t at = pdf.find(" 00000 n ", xref); at != std::string::npos; at = pdf.find(" 00000 n ", at + 1)) {
        ASSERT_GE(at, xref + 10);
        const std::string offset = pdf.substr(at - 10, 10);
        ASSERT_TRUE(std::all_of(offset.begin(), offset.end(), [](unsigned char c) { return std::isdigit(c); })) << offset;
        const std::string header = std::to_string(object) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(std::stoul(offset), header.size(), header), 0) << object;
        ++object;
    }
    // The counter ends one past the last object, so 6 means five objects were found; it also fails
    // if the loop matched nothing.
    EXPECT_EQ(object, 6);

    const std::string jpeg = makeJpegPhoto(64, 48, 5);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[jpeg.size() - 1]), 0xD9);
}

}  // namespace
}  // namespace fleet
