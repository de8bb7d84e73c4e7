/*
 * Drives the HTTP transport of the app against the test server and checks what each of the five
 * request kinds hands back. A test may script a fault on an endpoint, then run() starts a request
 * as a routine on the host, waits until nothing is left to do and returns an Outcome that the
 * callbacks filled. A whole reply goes to expectSuccess(); otherwise the text is a code, "2" for
 * an unsuccessful HTTP status and "3" when no usable reply came. The HttpHelpers tests need no
 * server and call the helpers or load settings directly. Reply cap, server bases and reachability
 * are set through static or free functions, so a test has to set them before the request they
 * should affect.
 */
#include <sys/resource.h>
#include <zlib.h>

#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "ServerApiTest.h"
#include "data/AppTool.h"
#include "fleet-server/FaultScript.h"
#include "net/AppGetData2.h"
#include "net/WwwTool.h"
#include "platform/Reachability.h"

using fleet::Fault;

namespace {

// The text request kinds of the transport, each on an endpoint that answers it.
enum class Kind { Post, Post2, Get, Get1, Gzip };

// The names go into trace messages, so that a failure inside a loop over the kinds tells which one
// failed. The switch has no default, which lets a compiler point out a kind added without a name.
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Post: return "postDataSync";
    case Kind::Post2: return "postDataSync2";
    case Kind::Get: return "getDataSync";
    case Kind::Get1: return "getDataSync1";
    case Kind::Gzip: return "postDataSyncGzip";
    }
    return "?";
}

// The loops over the kinds walk this array and not the enum, so a new kind is left out of them
// until it is listed here as well.
const Kind kKinds[] = {Kind::Post, Kind::Post2, Kind::Get, Kind::Get1, Kind::Gzip};

// Filled by the callbacks of one request. The calls are counted, not flagged, so that a callback
// arriving twice fails a test just as a missing one does. The echoed body is set by Post2 alone
// and the progress count by Gzip alone; for the other kinds they keep their initial values.
struct Outcome {
    int calls = 0;
    std::string reply;
    std::string echoedBody;
    int progressCalls = 0;
};

// A valid gzip stream of mebibytes MiB of zeros, made without compressing them all: a MiB
// compressed on its own and flushed to a byte boundary is a run of deflate blocks that can be
// repeated, and zlib combines the check values.
std::string gzipBomb(unsigned mebibytes) {
    const std::string zeros(1 << 20, '\0');
    // Negative window bits make zlib write bare deflate data without header or trailer. The pieces
    // can then be strung together inside one gzip wrapper that is written by hand below.
    auto deflateRaw = [](const std::string& input, int flush) {
        z_stream s{};
        deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        // The extra bytes leave room for the marker of a flush, since the bound is meant for a
        // stream finished in one call.
        std::string out(deflateBound(&s, input.size()) + 64, '\0');
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        s.avail_in = static_cast<uInt>(input.size());
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = static_cast<uInt>(out.size());
        deflate(&s, flush);
        out.resize(s.total_out);
        deflateEnd(&s);
        return out;
    };
    // A flush does not set the final-block bit, so inflating goes on from one copy of the block
    // into the next.
    const std::string block = deflateRaw(zeros, Z_FULL_FLUSH);
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
    // The explicit length of 10 keeps the zero bytes of the header; without it the string would
    // end at the first of them.
    std::string out("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
    uLong crc = 0;
    for (unsigned i = 0; i < mebibytes; ++i) {
        out += block;
        // The check value of the joined data follows from the two separate values and the length
        // of the second piece, so the repeated zeros are never read again. The first pass has
        // nothing to combine with and takes the value of the block as it is.
        crc = i == 0 ? blockCrc : crc32_combine(crc, blockCrc, static_cast<z_off_t>(zeros.size()));
    }
    // Finishing an empty input yields an empty block with the final bit set, which closes the run
    // of repeated blocks.
    out += deflateRaw("", Z_FINISH);
    // Widened before the shift, so the product cannot overflow 32 bits. The trailer below keeps
    // its low 32 bits, as gzip defines the length modulo 2^32.
    const std::uint64_t size = std::uint64_t{mebibytes} << 20;
    // Both trailer fields are written low byte first. For 3 MiB the size is 0x300000, which comes
    // out as the bytes 00 00 30 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((crc >> (8 * i)) & 0xff);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((size >> (8 * i)) & 0xff);
    return out;
}

// Reads the high-water mark of the whole process, which does not fall when memory is freed. The
// difference of two readings therefore shows only growth beyond the earlier peak. Linux gives the
// value in kilobytes.
long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Used both to send the download and to check what arrived, so the two cannot drift apart.
std::string vehicleDownloadBody() {
    return JsonModel::GetListString<AppGetData2>({AppGetData2("vehicle", "", "driver1")});
}

}  // namespace

class HttpTransportTest : public ServerApiTest {
protected:
    // Faults are scripted by endpoint name, so each name here has to match the URL that start()
    // uses for the kind. With a mismatch the fault would wait on an endpoint that nobody asks, and
    // the request would simply succeed.
    static const char* endpoint(Kind kind) {
        switch (kind) {
        case Kind::Post: return "setUserToken";
        case Kind::Post2: return "getLateAppVersion";
        case Kind::Get:
        case Kind::Get1: return "getsyncdate";
        case Kind::Gzip: return "getsynchrodata5";
        }
        return "";
    }

    // Starts one request of the kind on owner and returns what its callback saw.
    std::shared_ptr<Outcome> start(Kind kind, std::optional<int> timeout = std::nullopt,
                                   platform::Component* owner = nullptr) {
        if (!owner) owner = host_;
        // Shared with the callbacks, which hold their own copy of the pointer, so the outcome
        // stays valid for as long as a routine may still write to it.
        auto out = std::make_shared<Outcome>();
        auto one = [out](std::any reply) {
            ++out->calls;
            out->reply = text(reply);
        };
        switch (kind) {
        case Kind::Post:
            owner->startRoutine(HttpUtil::postDataSync(QorApi::setUserTokenUrl,
                                                       R"({"fid":null,"faccount":"driver1","ftoken":"t1","type":1})",
                                                       one, timeout));
            break;
        case Kind::Post2:
            // This kind passes its callback the request body next to the reply, so it needs a
            // callback of its own with two arguments.
            owner->startRoutine(HttpUtil::postDataSync2(
                QorApi::getLateAppVersionUrl, "1",
                [out](std::any reply, std::any body) {
                    ++out->calls;
                    out->reply = text(reply);
                    out->echoedBody = text(body);
                },
                timeout));
            break;
        case Kind::Get:
            owner->startRoutine(HttpUtil::getDataSync(QorApi::systimeUrl, one, timeout));
            break;
        case Kind::Get1:
            // getDataSync1 has no callback and leaves its reply in a shared string. The wrapping
            // routine counts one call after the await returns, which lets the tests judge this
            // kind like the others. The captures live in the lambda object and not in the
            // coroutine frame, which is why the lambda is handed to routineOf and not called here.
            owner->startRoutine(platform::routineOf([out, timeout]() -> platform::Routine {
                auto reply = std::make_shared<std::string>();
                co_await HttpUtil::getDataSync1(QorApi::systimeUrl, timeout, reply);
                ++out->calls;
                out->reply = *reply;
            }));
            break;
        case Kind::Gzip:
            owner->startRoutine(HttpUtil::postDataSyncGzip(QorApi::downloadDataUrl5, vehicleDownloadBody(), one,
                                                           timeout, true, [out](std::any bytes, std::any progress) {
                                                               (void)std::any_cast<uint64_t>(bytes);
                                                               // any_cast throws when the held type is another one,
                                                               // so the two casts also pin the argument types: a
                                                               // 64-bit byte count, whose value is not used, and a
                                                               // float share between 0 and 1.
                                                               const float p = std::any_cast<float>(progress);
                                                               EXPECT_GE(p, 0.0f);
                                                               EXPECT_LE(p, 1.0f);
                                                               ++out->progressCalls;
                                                           }));
            break;
        }
        return out;
    }

    // Returns only after the host has run to idle, so the counts in the outcome can be read at
    // once. The check is a non-fatal one because a fatal assertion cannot be used in a function
    // that returns a value.
    std::shared_ptr<Outcome> run(Kind kind, std::optional<int> timeout = std::nullopt) {
        auto out = start(kind, timeout);
        EXPECT_TRUE(runUntilIdle()) << kindName(kind);
        return out;
    }

    // What a successful reply of the kind looks like.
    static void expectSuccess(Kind kind, const Outcome& out) {
        SCOPED_TRACE(kindName(kind));
        // A fatal assertion leaves just this helper; the calling test goes on with its next case.
        ASSERT_EQ(out.calls, 1);
        switch (kind) {
        case Kind::Post: EXPECT_EQ(out.reply, "true"); break;
        case Kind::Post2:
            EXPECT_NE(out.reply.find("\"late_version\""), std::string::npos) << out.reply;
            EXPECT_EQ(out.echoedBody, "1");
            break;
        case Kind::Get:
        // The reply is compared as raw JSON text, so its quotation marks belong to it.
        case Kind::Get1: EXPECT_EQ(out.reply, "\"2024-03-20 10:20:30\""); break;
        case Kind::Gzip: {
            const auto list = JsonModel::getListByString<AppGetData2>(out.reply);
            ASSERT_EQ(list.size(), 1u) << out.reply;
            EXPECT_EQ(list[0].tablename, "vehicle");
            // How many progress reports arrive depends on timing, so one is enough.
            EXPECT_GE(out.progressCalls, 1);
            break;
        }
        }
    }
};

// Eight cases times five kinds make forty requests. The split between the codes is whether a
// complete HTTP answer arrived: a 302 or 500 did arrive and gives "2", while a dropped or
// shortened one gives "3".
TEST_F(HttpTransportTest, EveryKindAnswersTheReplyOrACodeExactlyOnce) {
    fleet::seedDemoFleet(model());
    const struct {
        const char* what;
        std::optional<Fault> fault;
        const char* code;  // nullptr: the reply itself
    } cases[] = {
        {"success", std::nullopt, nullptr},
        {"404", Fault::httpStatus(404), "2"},
        {"500", Fault::httpStatus(500), "2"},
        // Redirects are not followed: their body is not the answer.
        {"302", Fault::httpStatus(302), "2"},
        {"304", Fault::httpStatus(304), "2"},
        {"399", Fault::httpStatus(399), "2"},
        {"connection dropped before a reply", Fault::drop(), "3"},
        {"reply cut short", Fault::truncatedBody(), "3"},
    };
    for (const auto& c : cases) {
        for (Kind kind : kKinds) {
            SCOPED_TRACE(std::string(c.what) + " / " + kindName(kind));
            // The fault has to be in place before the request starts, and each kind scripts its
            // own because Get and Get1 share one endpoint.
            if (c.fault) server().faults().script(endpoint(kind), *c.fault);
            const auto out = run(kind);
            if (!c.code) {
                expectSuccess(kind, *out);
                continue;
            }
            EXPECT_EQ(out->calls, 1);
            EXPECT_EQ(out->reply, c.code);
            // Code that receives a reply tells a failure from data through this function, so the
            // codes must be recognised by it.
            EXPECT_TRUE(AppTool::IsWWWError(out->reply));
            if (kind == Kind::Post2) {
                EXPECT_EQ(out->echoedBody, "1") << "the body comes back on failure too";
            }
        }
    }
    // Every failure left the request's error text at Error level.
    const std::string log = appLog();
    EXPECT_NE(log.find(":Error\r\n      message => HTTP/1.1 404"), std::string::npos);
    EXPECT_NE(log.find(":Error\r\n      message => HTTP/1.1 500"), std::string::npos);
    EXPECT_NE(log.find(":Error\r\n      message => HTTP/1.1 302"), std::string::npos);
    // A dropped connection and a shortened reply both answer "3"; these two texts show that the
    // log still keeps them apart.
    EXPECT_NE(log.find("Server returned nothing"), std::string::npos) << log;
    EXPECT_NE(log.find("Transferred a partial file"), std::string::npos);
}

TEST_F(HttpTransportTest, AnUnreachableServerAnswers3) {
    // Names under .invalid are reserved and never resolve, while the loopback address leads to a
    // refused connection. The log text checked at the end is the one for a refused connection, so
    // it also shows which kind of address was tried.
    AppConfig::setServerBases("https://fleet.invalid", "https://fleet-test.invalid", "https://127.0.0.1:1");
    api_->ResetWebServer();
    for (Kind kind : kKinds) {
        const auto out = run(kind);
        EXPECT_EQ(out->calls, 1) << kindName(kind);
        EXPECT_EQ(out->reply, "3") << kindName(kind);
    }
    EXPECT_NE(appLog().find("Couldn't connect to server"), std::string::npos);
}

TEST_F(HttpTransportTest, WithoutANetworkNothingLeavesAndEveryKindAnswers3) {
    fleet::seedDemoFleet(model());
    // The platform's reachability is a shared state, so it is set back before the last request,
    // which has to succeed and thereby shows that the refusals left nothing behind.
    platform::setReachability(platform::NetworkReachability::NotReachable);
    for (Kind kind : kKinds) {
        const auto out = run(kind);
        EXPECT_EQ(out->calls, 1) << kindName(kind);
        EXPECT_EQ(out->reply, "3") << kindName(kind);
    }
    platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    // Checked before the final request, which would add an entry of its own.
    EXPECT_EQ(server().log().size(), 0u) << "the server saw none of them";
    EXPECT_NE(appLog().find("the network is not reachable"), std::string::npos);
    expectSuccess(Kind::Post, *run(Kind::Post));
}

TEST_F(HttpTransportTest, RequestsGoOutAsTheServerExpectsThem) {
    fleet::seedDemoFleet(model());
    // One request of each kind goes out first, and the log of the server is then examined as a
    // whole. The header rules in the loop therefore hold for the GETs as well as for the POSTs.
    for (Kind kind : kKinds) run(kind);
    const std::string json = "application/json;charset=utf-8";
    for (const auto& r : server().log().entries()) {
        SCOPED_TRACE(r.endpoint);
        EXPECT_EQ(r.header("Content-Type"), json);
        EXPECT_FALSE(r.hasHeader("Authorization"));
        // The transport inflates the gzip replies itself; it never asks for compression.
        EXPECT_FALSE(r.hasHeader("Accept-Encoding"));
        // HTTP client libraries may add this header to larger uploads and wait for an interim
        // answer, which costs a round trip.
        EXPECT_FALSE(r.hasHeader("Expect"));
    }
    const auto posts = server().log().forEndpoint("setUserToken");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, R"({"fid":null,"faccount":"driver1","ftoken":"t1","type":1})");
    EXPECT_FALSE(posts[0].hasHeader("Content-Encoding"));
    // The download is marked gzip over a plain body.
    const auto downloads = server().log().forEndpoint("getsynchrodata5");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].header("Content-Encoding"), "gzip");
    EXPECT_EQ(downloads[0].body, vehicleDownloadBody());
    // Get and Get1 both land on this endpoint, so there are two entries and the first is looked
    // at.
    EXPECT_EQ(server().log().forEndpoint("getsyncdate").front().method, "GET");

    // Only the two POSTs that log their timing do: the plain one and the gzip one, both as
    // postDataSync, the gzip one counting its compressed reply.
    const std::string log = appLog();
    // Matched up to the minute only, so the seconds are free to differ.
    EXPECT_NE(log.find(":Info\r\n      message => ==>method postDataSync from 10:20:"), std::string::npos) << log;
    EXPECT_NE(log.find(" data from " + QorApi::setUserTokenUrl), std::string::npos);
    EXPECT_NE(log.find(" data from " + QorApi::downloadDataUrl5), std::string::npos);
    EXPECT_NE(log.find("download 4 data from " + QorApi::setUserTokenUrl), std::string::npos) << "\"true\": 4 characters";
    // The two URLs checked for absence belong to Post2 and the GETs. Their requests did go out
    // above, so a missing entry means that they do not log and not that they never ran.
    EXPECT_EQ(log.find(" data from " + QorApi::getLateAppVersionUrl), std::string::npos);
    EXPECT_EQ(log.find(" data from " + QorApi::systimeUrl), std::string::npos);
}

TEST_F(HttpTransportTest, GzipRepliesAreInflatedOnceAndOnlyWhenWhole) {
    fleet::seedDemoFleet(model());
    // The undisturbed reply is fetched first because the cases without an expected text are
    // compared with it.
    const auto good = run(Kind::Gzip);
    expectSuccess(Kind::Gzip, *good);

    const struct {
        const char* what;
        Fault fault;
        const char* expected;  // nullptr: the same rows as without a fault
    } cases[] = {
        {"also marked Content-Encoding gzip", Fault::gzipHeader(), nullptr},
        {"a compressed \"2\" is a reply like any other", Fault::body("2"), "2"},
        {"plain text where gzip was due", Fault::plainBody(), "3"},
        {"damaged data and check value", Fault::corruptGzip(), "3"},
        {"half a stream", Fault::truncatedGzip(), "3"},
        {"no bytes at all", Fault::emptyBody(), "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server().faults().script("getsynchrodata5", c.fault);
        const auto out = run(Kind::Gzip);
        EXPECT_EQ(out->calls, 1);
        EXPECT_EQ(out->reply, c.expected ? std::string(c.expected) : good->reply);
    }
    const std::string log = appLog();
    std::size_t notWhole = 0;
    // Each search resumes one character after the last hit, so the loop moves on and ends when no
    // hit is left.
    for (auto at = log.find("is not a complete gzip stream"); at != std::string::npos;
         at = log.find("is not a complete gzip stream", at + 1))
        ++notWhole;
    // Four of the six cases are not a whole stream: plain text, damaged data, half a stream and no
    // bytes. Exactly four entries means that each is logged once and that the two good ones are
    // not logged.
    EXPECT_EQ(notWhole, 4u) << log;
    EXPECT_NE(log.find(":Error\r\n      message => The reply of " + QorApi::downloadDataUrl5), std::string::npos);
}

TEST_F(HttpTransportTest, TimeOutsAreTheCallersOrSixtySeconds) {
    // A hundredth: 15 s is 150 ms, 60 s 600 ms, 240 s 2.4 s of real time.
    WebRequest::setTimeoutScale(0.01);
    fleet::seedDemoFleet(model());
    // The delays are chosen so that a wrong limit shows. With 15 s, scaled to 150 ms, a reply
    // after 450 ms is too late, yet it would pass under the default of 600 ms. With 240 s, scaled
    // to 2400 ms, a reply after 1200 ms is in time, yet it would fail under the default. The
    // default itself is bracketed by 300 ms, answered, and 1500 ms, not answered.
    const struct {
        Kind kind;
        std::optional<int> timeout;
        int delayMs;
        bool answered;
    } cases[] = {
        {Kind::Post2, 15, 450, false},  // the interactive look-ups
        {Kind::Post, std::nullopt, 300, true},
        {Kind::Post, std::nullopt, 1500, false},
        {Kind::Get, std::nullopt, 1500, false},
        {Kind::Get1, 15, 450, false},
        {Kind::Gzip, 240, 1200, true},  // the table downloads
        {Kind::Gzip, 15, 450, false},   // the notes history
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + " after " + std::to_string(c.delayMs) + " ms");
        server().faults().script(endpoint(c.kind), Fault::delayed(std::chrono::milliseconds(c.delayMs)));
        // A steady clock is used because a change of the system time must not alter the measured
        // span.
        const auto began = std::chrono::steady_clock::now();
        const auto out = run(c.kind, c.timeout);
        const auto took = std::chrono::steady_clock::now() - began;
        if (c.answered) {
            expectSuccess(c.kind, *out);
        } else {
            EXPECT_EQ(out->calls, 1);
            EXPECT_EQ(out->reply, "3");
            EXPECT_LT(took, std::chrono::milliseconds(c.delayMs)) << "aborted at its time-out, not at the reply";
        }
    }
    EXPECT_NE(appLog().find("Timeout was reached"), std::string::npos);
}

TEST_F(HttpTransportTest, RefusedCertificatesAnswer3AndSendNothing) {
    fleet::seedDemoFleet(model());
    for (auto fault : {fleet::CertificateFault::Untrusted, fleet::CertificateFault::WrongHost,
                       fleet::CertificateFault::Expired}) {
        for (Kind kind : kKinds) {
            SCOPED_TRACE(std::string(fleet::certificateFaultName(fault)) + " / " + kindName(kind));
            // Scripted anew for each request, so that each of the fifteen runs meets a bad
            // certificate in its own handshake.
            server().faults().scriptCertificate(fault);
            const auto out = run(kind);
            EXPECT_EQ(out->calls, 1);
            EXPECT_EQ(out->reply, "3");
        }
    }
    EXPECT_EQ(server().log().size(), 0u) << "no request after a refused handshake";

    // The stand-in's own authority is all that is trusted: the system's store does not know it.
    AppConfig::setServerCaFile("");
    EXPECT_EQ(run(Kind::Get)->reply, "3");
    EXPECT_EQ(server().log().size(), 0u);

    // With the authority back in place the same request succeeds, so the refusal just before came
    // from the trust setting and not from a server that was down.
    AppConfig::setServerCaFile(server().caCertPath().string());
    expectSuccess(Kind::Get, *run(Kind::Get));
}

TEST_F(HttpTransportTest, ShowDownloadProgressReportsUntilTheRequestIsDone) {
    fleet::seedDemoFleet(model());
    auto request = WwwTool::Get(QorApi::systimeUrl);
    int calls = 0;
    // Combined with "and" on each call, so a single report after the end turns it false for good.
    bool whileRunning = true;
    // Sent before the routine starts, because ShowDownloadProgress is given a request that is
    // already under way and only watches it.
    request->SendWebRequest();
    host_->startRoutine(HttpUtil::ShowDownloadProgress(request, [&](std::any bytes, std::any progress) {
        ++calls;
        whileRunning = whileRunning && !request->isDone();
        // The whole reply is 21 bytes: 19 characters of date and time and two quotation marks.
        EXPECT_LE(std::any_cast<uint64_t>(bytes), 21u);
        // Strictly below 1, as reports stop once the request is done; a caller cannot wait for a
        // final 1 here.
        EXPECT_LT(std::any_cast<float>(progress), 1.0f);
    }));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(request->isDone());
    EXPECT_GE(calls, 1);
    EXPECT_TRUE(whileRunning) << "called only until the request is done";
    EXPECT_EQ(request->text(), "\"2024-03-20 10:20:30\"");
}

TEST(HttpHelpers, TimingEntryShowsMinutesAndSecondsComponents) {
    const auto from = DateTime::fromParts(2024, 3, 20, 9, 58, 57);
    // 3723 seconds are 1 h 2 min 3 s, so 09:58:57 becomes 11:01:00. The entry shows the minutes
    // and seconds parts of that span and not its total, so the hour appears nowhere but in the two
    // times.
    EXPECT_EQ(HttpUtil::TimingEntry(from, from.addSeconds(3723), "postDataSync", 12, "https://h/api/appapi/applogin"),
              "==>method postDataSync from 09:58:57 to 11:01:00 used 2min and 3s at scene ,\r\n"
              "download 12 data from https://h/api/appapi/applogin");
    // The count is in UTF-16 units and not in bytes: 1 + 1 + 1 + 1 + 2 makes 6, while the UTF-8
    // text has 2 + 2 + 3 + 4 = 11 bytes.
    EXPECT_EQ(HttpUtil::CharacterCount("ab\xc3\xa9\xe2\x82\xac\xf0\x9f\x9a\x9a"), 6u) << "a, b, e-acute, euro, a pair";
}

TEST(HttpHelpers, GunzipTakesExactlyOneWholeStream) {
    auto gzip = [](const std::string& text) {
        z_stream s{};
        // Adding 16 to the window bits makes zlib write the gzip header and trailer itself.
        deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&s, text.size()) + 32, '\0');
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        s.avail_in = static_cast<uInt>(text.size());
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = static_cast<uInt>(out.size());
        deflate(&s, Z_FINISH);
        out.resize(s.total_out);
        deflateEnd(&s);
        return out;
    };
    const std::string rows = R"([{"tablename":"vehicle","tabledata":"[]"}])";
    EXPECT_EQ(HttpUtil::Gunzip(gzip(rows)), rows);
    // Gunzip returns an optional, so an empty text and a failure are different results: this one
    // holds a value, the refused inputs below hold none.
    EXPECT_EQ(HttpUtil::Gunzip(gzip("")), "") << "an empty text is a whole stream";
    EXPECT_FALSE(HttpUtil::Gunzip(gzip(rows) + "trailing bytes"));
    EXPECT_FALSE(HttpUtil::Gunzip(gzip(rows).substr(0, 20)));
    EXPECT_FALSE(HttpUtil::Gunzip(rows));
    EXPECT_FALSE(HttpUtil::Gunzip(""));
    // A text that shrank far more than JSON does (room made again as it comes), and a stream
    // whose trailer claims another length.
    const std::string zeros(3 << 20, '0');
    EXPECT_EQ(HttpUtil::Gunzip(gzip(zeros)), zeros);
    std::string lying = gzip(rows);
    // The last four bytes give the length, low byte first, so this changes the third of them. A
    // stream of a few dozen characters then claims more than 8 million, while its data and check
    // value stay intact.
    lying[lying.size() - 2] = '\x7f';
    EXPECT_FALSE(HttpUtil::Gunzip(lying));
}

// The cap counts inflated bytes and not those sent: 8 MiB of one repeated letter travel as a few
// kilobytes, far below the cap, and are still refused. The limit is inclusive, so 100,000 bytes
// pass and 100,001 do not.
TEST_F(HttpTransportTest, AGzipReplyInflatesNoFurtherThanTheCap) {
    // The server compresses the text of a Body fault on the gzip endpoint.
    const struct {
        const char* what;
        std::uint64_t cap;
        std::size_t inflated;
        bool answered;
    } cases[] = {
        {"just below the cap", 100'000, 99'999, true},
        {"exactly the cap", 100'000, 100'000, true},
        {"one byte over", 100'000, 100'001, false},
        {"far over", 100'000, 8 << 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppConfig::setMaxReplyBytes(c.cap);
        const std::string text(c.inflated, 'r');
        server().faults().script("getsynchrodata5", Fault::body(text));
        const auto out = run(Kind::Gzip);
        EXPECT_EQ(out->calls, 1);
        if (c.answered) {
            EXPECT_EQ(out->reply, text);
        } else {
            EXPECT_EQ(out->reply, "3");
        }
    }
    EXPECT_NE(appLog().find(":Error\r\n      message => The reply of " + QorApi::downloadDataUrl5 +
                            " inflates to more than max_reply_bytes (100000 bytes)"),
              std::string::npos)
        << appLog();
}

TEST_F(HttpTransportTest, APlainReplyIsBoundedByTheSameCapAndPastItAnswers3) {
    constexpr std::uint64_t kCap = 100'000;
    // Kept so that the cap found at the start can be put back for the last request.
    const std::uint64_t cap = AppConfig::maxReplyBytes();
    const struct {
        const char* what;
        std::optional<Fault> fault;  // none: an endless reply
        bool answered;
    } cases[] = {
        {"exactly the cap", Fault::body(std::string(kCap, 'r')), true},
        {"one byte over, its length announced", Fault::body(std::string(kCap + 1, 'r')), false},
        {"endless, no length", std::nullopt, false},
    };
    for (const auto& c : cases) {
        for (Kind kind : kKinds) {
            // A Body fault is compressed on the gzip endpoint: only the endless reply is plain there.
            if (kind == Kind::Gzip && c.fault) continue;
            SCOPED_TRACE(std::string(c.what) + " / " + kindName(kind));
            AppConfig::setMaxReplyBytes(kCap);
            // A case without a fault of its own stands for the endless reply, the one that also
            // runs on the gzip endpoint. There the cap has to act on the bytes as they arrive,
            // since such a reply never ends and could not be inflated first.
            server().faults().script(endpoint(kind), c.fault ? *c.fault : Fault::endless());
            const auto out = run(kind);
            EXPECT_EQ(out->calls, 1);
            if (c.answered) {
                EXPECT_EQ(out->reply, std::string(kCap, 'r'));
            } else {
                EXPECT_EQ(out->reply, "3");
            }
        }
    }
    EXPECT_NE(appLog().find(":Error\r\n      message => The reply of " + QorApi::systimeUrl +
                            " is larger than max_reply_bytes (100000 bytes)"),
              std::string::npos)
        << appLog();

    // Under a bound of 1 MiB an endless reply ends at it, the memory with it, and the app goes on.
    AppConfig::setMaxReplyBytes(1u << 20);
    // Read just before the request, so that memory used by the cases above does not count. The
    // permitted growth is 32 MiB for a cap of 1 MiB, which leaves room for buffers but not for an
    // unbounded reply.
    const long before = peakResidentKb();
    server().faults().script("setUserToken", Fault::endless());
    EXPECT_EQ(run(Kind::Post)->reply, "3");
    EXPECT_LT(peakResidentKb() - before, 32 * 1024);
    AppConfig::setMaxReplyBytes(cap);
    expectSuccess(Kind::Post, *run(Kind::Post));
}

TEST(HttpHelpers, AGzipBombStopsAtTheCapQuicklyAndSmall) {
    const std::string bomb = gzipBomb(2048);  // 2 GiB of zeros in about 2 MB
    ASSERT_LT(bomb.size(), 4u << 20);
    {
        // A stream of the same making that fits is whole: the bomb is a valid stream.
        const auto small = HttpUtil::Gunzip(gzipBomb(3));
        // Fatal, because the next line reads the value out of the optional.
        ASSERT_TRUE(small);
        EXPECT_EQ(*small, std::string(3u << 20, '\0'));
    }
    // The small cap has to come first: the peak never falls, so after the larger case its growth
    // could no longer be seen. A cap of 0 is a mark in this table for going back to the default
    // settings and is not passed on as a value.
    const struct {
        const char* what;
        std::uint64_t cap;
        long residentKbAtMost;  // growth of the peak resident size
    } cases[] = {
        {"a small cap", 1u << 20, 32 * 1024},
        {"the default cap", 0, 1024 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cap) AppConfig::setMaxReplyBytes(c.cap);
        else AppConfig::resetServerSettings();
        const long before = peakResidentKb();
        const auto began = std::chrono::steady_clock::now();
        // 2 GiB is eight times the default cap of 256 MiB, so the stream has to be given up in
        // both cases, long before its end.
        EXPECT_FALSE(HttpUtil::Gunzip(bomb));
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
        EXPECT_LT(peakResidentKb() - before, c.residentKbAtMost);
    }
    // Puts the settings back for the tests that follow; the check after it pins the default that
    // the table above relies on.
    AppConfig::resetServerSettings();
    EXPECT_EQ(AppConfig::maxReplyBytes(), 256u << 20);
}

TEST(HttpHelpers, TheReplyCapIsASettingOfTheConfigurationFile) {
    // The process id keeps test runs that go on side by side from writing to the same file.
    const std::string path = ::testing::TempDir() + "vi-reply-cap-" + std::to_string(::getpid()) + ".conf";
    // The last two values begin with digits. A reader that stopped at the first other character
    // would take them as 1 and 12, so their refusal shows that the whole value has to be a number.
    const struct {
        const char* line;
        bool accepted;
        std::uint64_t cap;
    } cases[] = {
        {"max_reply_bytes = 1048576", true, 1u << 20},
        {"max_reply_bytes = 0", false, 256u << 20},
        {"max_reply_bytes = -5", false, 256u << 20},
        {"max_reply_bytes = 1e6", false, 256u << 20},
        {"max_reply_bytes = 12 MB", false, 256u << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Without this the accepted 1048576 of the first case would still be in force when a
        // refused line is expected to leave the default.
        AppConfig::resetServerSettings();
        // The stream is a temporary that is destroyed at the end of the statement, so the file is
        // flushed and closed before it is loaded.
        std::ofstream(path) << "# the transport\n" << c.line << "\n";
        // Load returns the reason for a refusal, and an empty text when the file was accepted.
        const std::string refused = AppConfig::Load(path);
        EXPECT_EQ(refused.empty(), c.accepted) << refused;
        if (!c.accepted) {
            EXPECT_NE(refused.find("max_reply_bytes"), std::string::npos) << refused;
        }
        EXPECT_EQ(AppConfig::maxReplyBytes(), c.cap);
    }
    std::remove(path.c_str());
    AppConfig::resetServerSettings();
}
