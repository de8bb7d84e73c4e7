// The server's small building blocks whose mistakes would show up far away: time text,
// gzip and the password hash.
#include <gtest/gtest.h>

#include "fleet-server/Codec.h"
#include "fleet-server/Documents.h"
#include "fleet-server/ServerClock.h"

#include <regex>

namespace fleet {
namespace {

TEST(ServerClockTest, ReadsTheDateTimeFormsPhonesSend) {
    const auto base = parseWallTime("2024-02-29 23:59:58");
    ASSERT_TRUE(base);
    EXPECT_EQ(formatWallTime(*base), "2024-02-29 23:59:58");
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
    const std::string gz = gzipCompress("[{\"a\":1}]");
    EXPECT_THROW(gzipDecompress(gz.substr(0, gz.size() - 1)), std::runtime_error);  // no full trailer
    EXPECT_THROW(gzipDecompress(gz + "x"), std::runtime_error);                     // bytes after the stream
    EXPECT_THROW(gzipDecompress("[{\"a\":1}]"), std::runtime_error);
}

TEST(CodecTest, PasswordHashAndKeysHaveTheAppsForms) {
    EXPECT_EQ(md5UpperHex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(md5UpperHex("driver123"), "C974F63ABEE678D0E103167AD9C813A5");
    EXPECT_TRUE(std::regex_match(newGuid(), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_TRUE(std::regex_match(newHexGuid(), std::regex("[0-9a-f]{32}")));
    EXPECT_NE(newGuid(), newGuid());
    std::string out;
    appendJsonString(out, "a\"b\\c\n\x01\xC3\xA9");
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\"");
}

TEST(DocumentsTest, ThePdfHasAConsistentCrossReferenceTable) {
    const std::string pdf = makePdf("Report (1)", {"line one", "back\\slash"});
    EXPECT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
    EXPECT_NE(pdf.find("(Report \\(1\\)) Tj"), std::string::npos);
    const std::size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    EXPECT_EQ(pdf.compare(xref, 4, "xref"), 0);
    // Every object offset in the table points at that object's header.
    const std::regex entry("(\\d{10}) 00000 n ");
    int object = 1;
    for (auto it = std::sregex_iterator(pdf.begin() + static_cast<long>(xref), pdf.end(), entry);
         it != std::sregex_iterator(); ++it, ++object) {
        const std::string header = std::to_string(object) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(std::stoul((*it)[1]), header.size(), header), 0) << object;
    }
    EXPECT_EQ(object, 6);

    const std::string jpeg = makeJpegPhoto(64, 48, 5);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[jpeg.size() - 1]), 0xD9);
}

}  // namespace
}  // namespace fleet
